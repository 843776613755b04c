// The scene's lights at one time, as shading reads them: the values the host's light service
// answers (colour times intensity, raw shadow colour, cone, falloff, flags) and the light's world
// placement. Built once per frame time; immutable afterwards (any number of threads at once).
#pragma once

#include <vector>

#include "refhost/motion/vec3.h"
#include "refhost/scene/item_properties.h"

namespace refhost {
class Scene;
}

namespace refhost::shading {

struct LightState {
    ItemId id = kNullItem;
    LightType type = LightType::Distant;
    bool active = true;          // the item flag that lets the light shine
    Vec3 colour;                 // colour * intensity
    Vec3 shadowColour;           // raw, without intensity
    double intensity = 1.0;
    LightFalloff falloff = LightFalloff::Off;
    double range = 1.0;          // metres
    double coneAngle = 0.0;      // radians: half angle of the cone
    double edgeAngle = 0.0;      // radians: width of the soft edge
    ShadowType shadowType = ShadowType::RayTrace;
    int quality = 1;             // area and linear lights, >= 1
    unsigned flags = 0;          // LWLFL_* (no diffuse, no specular)
    Vec3 position;               // world position
    Vec3 right, up, forward;     // world axes, scale included
    double hash = 0.0;           // the light-item hash of its ID
};

// Every light of `scene` at `time`, in load order.
std::vector<LightState> lightsAt(const Scene& scene, double time);

// The light's distance falloff factor at `distance` metres (shading_model/light_model.h).
double falloffFactor(const LightState& light, double distance);

} // namespace refhost::shading
