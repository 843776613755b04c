// The module's one exception boundary. Every host callback dispatcher (and every panel callback)
// runs its body through `guardCallback`, so that no exception ever leaves the module towards the
// host: a PluginException, an allocation failure ("Out of memory! Argh!") or anything else is
// shown once under "Ostrel Digital Exception:", further messages are suppressed until the next
// init or newTime dispatch, and the callback's neutral result is returned.
//
// Allocation failure: the module never installs a new-handler, because `std::set_new_handler` is
// process-wide and would change how the host itself reacts to running out of memory. Instead a
// `std::bad_alloc` is turned into the "Out of memory! Argh!" failure here, in `rethrowInContext`
// and in the create path, which is where the module's own allocations surface.
#pragma once

#include "framework/plugin_exception.h"

#include <new>

namespace varnix {

// Shown for exceptions that are neither PluginException nor an allocation failure.
inline constexpr const char* unexpectedFailureMessage = "Unexpected internal error";

// Shows `exception` (unless suppressed) and suppresses further messages.
void failCallback(const PluginException& exception) noexcept;

// Runs `body`; on any exception reports it as above and returns `neutral`.
template <class Result, class Body> Result guardCallback(Result neutral, Body&& body) noexcept {
    try {
        return body();
    } catch (const PluginException& exception) {
        failCallback(exception);
    } catch (const std::bad_alloc&) {
        failCallback(PluginException(outOfMemoryMessage));
    } catch (...) {
        failCallback(PluginException(unexpectedFailureMessage));
    }
    return neutral;
}

// The same for callbacks without a result.
template <class Body> void guardCallback(Body&& body) noexcept {
    guardCallback(0, [&] {
        body();
        return 0;
    });
}

} // namespace varnix
