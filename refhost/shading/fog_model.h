// The scene's fog as the shading applies it: a blend towards the fog (or backdrop) colour that
// rises with distance. Immutable once made; any number of threads at once.
#pragma once

#include "refhost/motion/vec3.h"
#include "refhost/scene/scene_settings.h"
#include "shading_model/fog_ramp.h"

namespace refhost::shading {

class FogModel {
public:
    FogModel() = default;
    // The fog of `fog` at `time`; `backdrop` supplies the fog colour when the fog takes the
    // backdrop's colour.
    FogModel(const Fog& fog, const Backdrop& backdrop);

    bool active() const { return ramp_.type != 0; }
    // The fog amount at `distance` metres along the whole ray path (shading_model/fog_ramp.h).
    double amount(double distance) const { return ramp_.amount(distance); }
    // The fog's colour for a ray along `direction`: the backdrop's for backdrop fog, else its own.
    Vec3 colour(Vec3 direction) const;
    // c + (fog colour - c) * amount; the fog colour is the backdrop along `direction` for
    // backdrop fog.
    Vec3 blend(Vec3 c, double distance, Vec3 direction) const;
    // c * (1 - amount).
    Vec3 fade(Vec3 c, double distance) const;

private:
    varnix::FogRamp ramp_;
    Fog fog_;
    Backdrop backdrop_;
};

} // namespace refhost::shading
