#include "distribution/emitter_scaner.h"

#include "framework/callback_guard.h"
#include "framework/plugin_exception.h"

#include <new>

namespace varnix {

namespace {

// Runs one element's scan inside the host's scan; a failure is shown and kept for the emitter,
// and the scan stops.
template <class Element>
int scanElement(void* data, Element element, const char* context) noexcept {
    auto* scaner = static_cast<EmitterScaner*>(data);
    try {
        scaner->scan(element);
        return 0;
    } catch (const PluginException& exception) {
        showException(exception);
    } catch (const std::bad_alloc&) {
        showException(PluginException(outOfMemoryMessage));
    } catch (...) {
        showException(PluginException(unexpectedFailureMessage));
    }
    scaner->pending = context;
    return 1;
}

} // namespace

int EmitterScaner::PointScan(void* scaner, LWPntID point) {
    return scanElement(scaner, point, "Exception thrown in EmitterScaner::PointScan");
}

int EmitterScaner::PolygonScan(void* scaner, LWPolID polygon) {
    return scanElement(scaner, polygon, "Exception thrown in EmitterScaner::PolygonScan");
}

void EmitterScaner::rethrowPending() const {
    if (pending) throw PluginException(pending);
}

} // namespace varnix
