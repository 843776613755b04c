// Scene-wide settings: ambient light, backdrop, fog and render options.
#pragma once

#include "refhost/motion/vec3.h"

namespace refhost {

struct AmbientLight {
    Vec3 color{1.0, 1.0, 1.0};
    double intensity = 0.25;
};

struct Backdrop {
    bool gradient = false; // false: solid `color`; true: the four gradient colours
    Vec3 color{0.0, 0.0, 0.0};
    Vec3 zenith{0.0, 0.1568627, 0.3137255};
    Vec3 sky{0.4705882, 0.7058824, 0.9411765};
    Vec3 ground{0.1960784, 0.1568627, 0.1176471};
    Vec3 nadir{0.3921569, 0.3137255, 0.2352941};
    double skySqueeze = 2.0;
    double groundSqueeze = 2.0;
};

// Fog types in the host's numbering.
enum class FogType : int { Off = 0, Linear = 1, NonLinear1 = 2, NonLinear2 = 3, Realistic = 4 };

struct Fog {
    FogType type = FogType::Off;
    double minDistance = 0.0; // metres
    double maxDistance = 1.0;
    double minAmount = 0.0; // 0..1
    double maxAmount = 1.0;
    Vec3 color{0.7, 0.7, 0.7};
    bool backdropFog = false; // the fog takes the backdrop's colour along each ray
};

// Render modes in the host's numbering.
enum class RenderMode : int { Wireframe = 0, Quickshade = 1, Realistic = 2 };

struct RenderOptions {
    RenderMode mode = RenderMode::Realistic;
    bool rayTraceShadows = false;
    bool rayTraceReflection = false;
    bool rayTraceRefraction = false;
    bool rayTraceTransparency = false;
    int recursionLimit = 16;
    bool radiosity = false;
    double radiosityIntensity = 1.0;
    bool caustics = false;
    double causticsIntensity = 1.0;
};

} // namespace refhost
