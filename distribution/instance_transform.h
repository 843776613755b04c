// The per-instance transform: aiming, random rotation, spinning and stepping, random scale and
// the scale map, applied to the base frame an emitter gives.
#pragma once

#include "distribution/distribution_context.h"
#include "distribution/weight_map.h"
#include "vecmath/matrix34.h"

#include <cstdint>

namespace varnix {

// The random angles (heading, pitch, bank) of an instance with random value `r` under `key`
// (the instancer's seed base), after spinning at `frame` and stepping. Radians.
Vec3 instanceAngles(const PreparedRepresentative& rep, double r, std::uint32_t key, int frame);

// The random scale of an instance, multiplied by the scale map's average at `location` when the
// map gives a finite value.
Vec3 instanceScale(const PreparedRepresentative& rep, double r, std::uint32_t key,
                   const EmitterLocation& location);

// Turns the base frame `b` into the instance's matrix in place:
// b · aiming · Ry(heading)·Rx(pitch)·Rz(bank) · diag(scale). Aiming follows `rep.rotationType`
// ("Point At", "Point At (Heading)", "Point Downhill"); every other type aims nowhere here.
// Double precision throughout; allocates nothing.
void instanceTransform(const PreparedRepresentative& rep, Matrix34& b, double r, std::uint32_t key,
                       const EmitterLocation& location, int frame);

} // namespace varnix
