#include "refhost/formats/lws_statements.h"

#include <array>

namespace refhost::lws {

namespace {
constexpr std::array<int, 6> kPasses{1, 5, 9, 17, 33, 65};
} // namespace

bool isItemPluginClass(const std::string& c) {
    return c == "CustomObjHandler" || c == "ItemMotionHandler" || c == "DisplacementHandler" ||
           c == "ObjReplacementHandler" || c == "LightHandler" || c == "CameraHandler";
}

int passesOfLevel(int level) {
    if (level < -1) level = -1;
    if (level > 4) level = 4;
    return kPasses[static_cast<std::size_t>(level + 1)];
}

int levelOfPasses(int passes) {
    int level = -1;
    for (std::size_t i = 0; i < kPasses.size(); ++i)
        if (passes >= kPasses[i]) level = static_cast<int>(i) - 1;
    return level;
}

void setRayTraceEffects(RenderOptions& r, int bits) {
    r.rayTraceShadows = bits & 1;
    r.rayTraceReflection = bits & 2;
    r.rayTraceRefraction = bits & 4;
    r.rayTraceTransparency = bits & 8;
}

int rayTraceEffects(const RenderOptions& r) {
    return (r.rayTraceShadows ? 1 : 0) | (r.rayTraceReflection ? 2 : 0) |
           (r.rayTraceRefraction ? 4 : 0) | (r.rayTraceTransparency ? 8 : 0);
}

} // namespace refhost::lws
