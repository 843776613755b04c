// How much fog lies over a shaded colour at a distance, and how it blends in: the fog ramp of the
// host's fog types, the same for instances and host surfaces. Each renderer reads the fog's
// values and its colour (a fixed colour or the backdrop along the ray) its own way.
#pragma once

namespace varnix {

struct FogRamp {
    int type = 0; // the host's fog types (LWFOG_*): 0 none, 1 linear, 2 and 3 the two non-linear
                  // ramps; realistic fog (4) ramps as linear
    double minDistance = 0.0, maxDistance = 0.0; // metres
    double minAmount = 0.0, maxAmount = 0.0;     // 0 .. 1

    // The share of fog at `distance` (metres along the whole ray path): 0 without fog and for
    // unbounded distances (1e14 and beyond); else t = clamp((d - min) / max(max - min, 1e-10),
    // 0, 1), shaped by the type (linear t, non-linear 1: 1 - (1 - t)^2, non-linear 2:
    // sin(acos(1 - t))), then minAmount + (maxAmount - minAmount) t.
    double amount(double distance) const;
};

// c + (fogColour - c) * amount: a surface seen through fog.
template <class C> C fogBlend(C c, C fogColour, double amount) {
    return c + (fogColour - c) * amount;
}
// c * (1 - amount): light (highlights) that fog swallows.
template <class C> C fogFade(C c, double amount) {
    return c * (1.0 - amount);
}

} // namespace varnix
