// The scene's fog as the shading applies it: a blend towards the fog (or backdrop) colour that
// rises with distance. Immutable once made; any number of threads at once.
#pragma once

#include "refhost/motion/vec3.h"
#include "refhost/scene/scene_settings.h"

namespace refhost::shading {

class FogModel {
public:
    FogModel() = default;
    // The fog of `fog` at `time`; `backdrop` supplies the fog colour when the fog takes the
    // backdrop's colour.
    FogModel(const Fog& fog, const Backdrop& backdrop);

    bool active() const { return type_ != 0; }
    // The fog amount at `distance` metres along the whole ray path: 0 without fog or at 1e14 and
    // beyond; t = clamp((d - min) / max(max - min, 1e-10), 0, 1), shaped by the type (linear t,
    // nonlinear 1: 1 - (1 - t)^2, nonlinear 2: sin(acos(1 - t))), then min + (max - min) * t.
    double amount(double distance) const;
    // c + (fog colour - c) * amount; the fog colour is the backdrop along `direction` for
    // backdrop fog.
    Vec3 blend(Vec3 c, double distance, Vec3 direction) const;
    // c * (1 - amount).
    Vec3 fade(Vec3 c, double distance) const;

private:
    int type_ = 0; // the host's fog types; realistic fog is shaded as linear
    Fog fog_;
    Backdrop backdrop_;
};

} // namespace refhost::shading
