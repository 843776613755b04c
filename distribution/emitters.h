// The emitters that place an instancer's instances: one at the instancer item (null emitter), one
// per live particle or per point (point emitter), one per polygon (polygon emitter). Each appends
// to the caller's lists; the instancer item itself is the emitter.
//
// Failures: each catches a PluginException, shows it and throws
// "Exception thrown in OstrelInstanceObject::<emitter>".
// Threading: reads the scene through the host's services; no lock, no module-wide state.
#pragma once

#include "distribution/distribution_context.h"
#include "distribution/instance_lists.h"
#include "distribution/weight_map.h"
#include "vecmath/matrix34.h"

#include <cstdint>

namespace varnix {

struct InstancerSettings;

// At most one instance, placed and oriented exactly like the instancer item; its element number
// is the seed base and its source the item.
void nullEmitter(const InstancerSettings& instancer, const DistributionHost& host,
                 InstanceLists& lists);
// The first particle system on the item when it has one, else the points of its frozen mesh.
void pointEmitter(const InstancerSettings& instancer, const DistributionHost& host,
                  InstanceLists& lists);
// One instance per polygon of three or more corners of the item's frozen mesh, standing on the
// polygon's normal at its centre.
void polygonEmitter(const InstancerSettings& instancer, const DistributionHost& host,
                    InstanceLists& lists);

// The shared last steps of every element: the instance transform of representative `index` on
// base frame `b`, then one node appended with `source`. A node whose matrix or inverse does not
// fit in finite floats (from non-finite geometry or settings beyond float range) is left out.
// `b` is transformed in place; returns whether a node was appended.
bool emitInstance(const DistributionContext& context, int index, Matrix34& b, double r,
                  const EmitterLocation& location, SourceId source, InstanceLists& lists);

// The node of matrix `m` with random value `r`: toWorld = m, toLocal = inverse(m), both rounded
// to float. False when some stored value is not finite.
bool makeInstanceNode(const Matrix34& m, double r, InstanceNode& node);

} // namespace varnix
