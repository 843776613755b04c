#include "refhost/shading/light_state.h"

#include <algorithm>

#include "framework/host/lwlight.h"
#include "refhost/scene/scene.h"
#include "refhost/scene/scene_transform.h"
#include "shading_model/sample_patterns.h"

namespace refhost::shading {

std::vector<LightState> lightsAt(const Scene& scene, double time) {
    std::vector<LightState> lights;
    for (const auto& item : scene.items(ItemType::Light)) {
        const LightProperties& p = item->light;
        LightState l;
        l.id = item->id;
        l.type = p.type;
        l.active = item->active;
        l.intensity = p.intensity.evaluate(time);
        l.colour = p.color * l.intensity;
        l.shadowColour = p.shadowColor;
        l.falloff = p.falloff;
        l.range = p.range;
        l.coneAngle = p.coneAngle;
        l.edgeAngle = p.edgeAngle;
        l.shadowType = p.shadowType;
        l.quality = std::max(1, p.quality);
        l.flags = (p.affectDiffuse ? 0u : unsigned(LWLFL_NO_DIFFUSE)) |
                  (p.affectSpecular ? 0u : unsigned(LWLFL_NO_SPECULAR));
        const Matrix34 world = worldMatrix(scene, item->id, time).value_or(Matrix34{});
        l.position = itemParam(scene, item->id, ItemParam::WorldPosition, time).value_or(Vec3{});
        l.right = world.column(0);
        l.up = world.column(1);
        l.forward = world.column(2);
        l.hash = varnix::lightItemHash(item->id);
        lights.push_back(l);
    }
    return lights;
}

double falloffFactor(const LightState& light, double d) {
    const double r = light.range;
    switch (light.falloff) {
    case LightFalloff::Off:
        return 1.0;
    case LightFalloff::Linear:
        return std::max(0.0, 1.0 - d / r);
    case LightFalloff::InverseDistance:
        return r / d;
    case LightFalloff::InverseDistanceSquared:
        return (r / d) * (r / d);
    }
    return 1.0;
}

} // namespace refhost::shading
