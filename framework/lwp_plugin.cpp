#include "framework/lwp_plugin.h"

#include "framework/host_services.h"
#include "framework/plugin_exception.h"

#include <cstdio>

namespace varnix {

LWPPlugin::LWPPlugin(void* context) : context_(context) {
    // Allocation failure is handled at the callback boundary, never by a process-wide handler
    // (framework/callback_guard.h).
    messageFunction = hostServices.messageFuncs ? hostServices.messageFuncs->info : nullptr;
}

LWPPlugin::~LWPPlugin() = default;

LWError LWPPlugin::load(const LWLoadState* state) {
    return registry_.load(state);
}

LWError LWPPlugin::save(const LWSaveState* state) {
    return registry_.save(state);
}

LWError LWPPlugin::copy(const LWPPlugin& source) {
    return registry_.copy(source.registry_);
}

const char* LWPPlugin::describe() {
    std::snprintf(description_, sizeof description_, "%s", name());
    return description_;
}

LWError LWPPlugin::init(int) {
    return nullptr;
}

void LWPPlugin::cleanup() {}

LWError LWPPlugin::newTime(LWFrame, LWTime) {
    return nullptr;
}

const LWItemID* LWPPlugin::useItems() {
    static const LWItemID none[] = {LWITEM_NULL};
    return none;
}

void LWPPlugin::changeID(const LWItemID*) {}

unsigned int LWPCustomObject::flags() {
    return 0;
}
void LWPCustomObject::evaluate(const LWCustomObjAccess*) {}

unsigned int LWPVolumetric::flags() {
    return 0;
}
double LWPVolumetric::evaluate(LWVolumeAccess*) {
    return 0.0;
}
double LWPVolumetric::evaluateOther(LWVolumeAccess* access) {
    return evaluate(access);
}

unsigned int LWPPixelFilter::flags() {
    return 0;
}
void LWPPixelFilter::evaluate(const LWPixelAccess*) {}

unsigned int LWPShader::flags() {
    return 0;
}
void LWPShader::evaluate(LWShaderAccess*) {}
void LWPShader::evaluateSpecial(LWShaderAccess* access) {
    evaluate(access);
}
void LWPShader::evaluateShadow(LWShaderAccess* access) {
    evaluate(access);
}

} // namespace varnix
