#include "refhost/shading/light_state.h"

#include <algorithm>

#include "framework/host/lwlight.h"
#include "refhost/scene/scene.h"
#include "refhost/scene/scene_transform.h"
#include "shading_model/light_model.h"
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

static_assert(static_cast<int>(LightFalloff::Off) == static_cast<int>(varnix::Falloff::Off) &&
              static_cast<int>(LightFalloff::Linear) == static_cast<int>(varnix::Falloff::Linear) &&
              static_cast<int>(LightFalloff::InverseDistance) ==
                  static_cast<int>(varnix::Falloff::InverseDistance) &&
              static_cast<int>(LightFalloff::InverseDistanceSquared) ==
                  static_cast<int>(varnix::Falloff::InverseDistanceSquared));

double falloffFactor(const LightState& light, double d) {
    return varnix::falloffFactor(static_cast<varnix::Falloff>(light.falloff), light.range, d);
}

} // namespace refhost::shading
