// The referee of the cross-check: where the module and Embree disagree about a ray, the disputed
// instances are intersected again in double precision, with nothing rounded but the scene's own
// float values, and whoever agrees with that answer is right.
#pragma once

#include "bench/embree/instanced_scene.h"

#include <cstddef>

namespace bench {

// Distance along `ray` to the nearest hit on instance `instance` of `scene` (its polygons split
// into triangle fans, corners mapped to world space by the node's toWorld in double), or -1 when
// the ray misses it. Slow (every triangle is tested): for settling single rays only.
double exactNearestOnInstance(const InstancedScene& scene, std::size_t instance,
                              const BenchRay& ray);

// The shortest distance, in double precision, between the ray (its points from the origin to the
// far distance) and any polygon edge of instance `instance`. A ray that passes within float
// precision of an edge (a silhouette, or the seam between two polygons) may hit or miss the
// polygons there depending on rounding alone; such rays are counted apart.
double distanceToNearestEdge(const InstancedScene& scene, std::size_t instance,
                             const BenchRay& ray);

} // namespace bench
