// The node-building driver: runs the instancer's emitter for the current time, then applies each
// representative's "Apply Transform" rule. What the viewport preview draws and what the render
// path builds its render instances from. Nothing is cached between calls.
#pragma once

#include "distribution/distribution_context.h"
#include "distribution/instance_lists.h"

#include <cstddef>
#include <functional>

namespace varnix {

struct InstancerSettings;

// Appends the instancer's instances at `host`'s time to `lists`:
//  - an item that is not an object, or an object without points: the null emitter;
//  - otherwise the emitter of `emitterType`: 0 points (or particles), 1 polygons; 2 "Surface" and
//    values outside the list give no nodes here (surface instances exist only when rendering).
// Then, per node, its representative's rule: "After Base Transform" keeps the node, "Before"
// makes it R·M·R⁻¹ and "Replace" M·R⁻¹, with R the representative object's own world
// transform; `toLocal` is recomputed and `random` kept. A representative whose object is no item
// of the scene (deleted, or none) has no transform of its own, so R is the identity for it; the
// callers' object check re-points such entries before building.
// Failures arrive as the emitter's "Exception thrown in ..." text, with the lists as they were
// before the call. Threading: no lock, no
// module-wide state; the lists are the caller's.
void buildNodes(const InstancerSettings& instancer, const DistributionHost& host,
                InstanceLists& lists);

// The same instances in the same order, handed to `take` in batches of at most `batchSize` (above
// 0) as they are built, each with its "Apply Transform" rule applied: memory holds one batch
// however many instances there are. `take` must not throw. A failure arrives as buildNodes' does;
// batches handed over before it stay handed over.
void buildNodesInBatches(const InstancerSettings& instancer, const DistributionHost& host,
                         std::size_t batchSize,
                         const std::function<void(const InstanceLists&)>& take);

} // namespace varnix
