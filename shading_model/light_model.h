// The light models both renderers share: distance falloff, the spot cone, and where area and
// linear lights put their samples and how much each weighs. Each renderer reaches its lights its
// own way (the module through the host's light service, the host through its scene) and traces
// its own shadows; these formulas say what a light gives.
#pragma once

#include "vecmath/vec3.h"

namespace varnix {

// The distance falloff kinds, numbered as the host numbers them (LWLFALL_*).
enum class Falloff : int { Off = 0, Linear = 1, InverseDistance = 2, InverseDistanceSquared = 3 };

// The falloff factor at `d` metres for a light of range `range`: none 1, linear
// max(0, 1 - d/range), inverse distance range/d, inverse distance squared (range/d)^2; an unknown
// kind falls off as none.
double falloffFactor(Falloff kind, double range, double d);

// A spot light's weight at `point`: 0 outside its cone (an angle from the light's axis within
// 1e-12 of the cone's half angle `coneAngle` or beyond it), rising over the soft edge of width
// `edgeAngle` to 1 (1 throughout for an edge of 1e-12 or less). Angles in radians.
double spotConeWeight(Vec3 forward, Vec3 lightPosition, Vec3 point, double coneAngle,
                      double edgeAngle);

// An area light (a square spanned by its right and up axes) or a linear light (a segment along
// its forward axis), centred on its world position; axes in world units, scale included.
struct LightExtent {
    bool area = true;
    Vec3 position, right, up, forward;
};

// How many samples the light takes within a ray budget: quality² for an area light, 2 quality
// for a linear one, at least 1 and at most `budget`.
int lightSampleCount(const LightExtent& light, int quality, int budget);

// Sample i of n, its pattern rotated by `rotation` in [0, 1) (the light's hash plus the shaded
// position's): an area light's rotated sample point over the square, a linear light's stratified
// point along the segment.
Vec3 lightSamplePoint(const LightExtent& light, int i, int n, double rotation);

// The weight of a sample seen along the unit `toSample` (from the shaded point) at the falloff
// factor `falloff`: 2 falloff |cos| for an area light, 2 falloff |sin| for a linear one, with
// the angle taken from the light's unit axis `axis`.
double lightSampleWeight(const LightExtent& light, Vec3 axis, Vec3 toSample, double falloff);

} // namespace varnix
