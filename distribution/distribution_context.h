// What every emitter run reads once before it visits its elements: the host's services and time,
// the instancer item's frame, and each representative's settings made safe to compute with.
#pragma once

#include "distribution/weight_map.h"
#include "framework/host/lwprtcl.h"
#include "framework/host/lwrender.h"
#include "vecmath/matrix34.h"

#include <cstdint>
#include <vector>

namespace varnix {

struct InstancerSettings;
struct RepresentativeSettings;

// The host services and scene time an emitter run uses. Any service may be null (the modeler
// has none); the emitters then produce nothing.
struct DistributionHost {
    const LWItemInfo* itemInfo = nullptr;
    const LWObjectInfo* objectInfo = nullptr;
    const LWPSysFuncs* particles = nullptr;
    double time = 0.0; // seconds
    int frame = 0;

    // The module's service slots and the time they report now.
    static DistributionHost fromServices();

    // LWItemInfo param of `item` at `time`; (0, 0, 0) without the service.
    Vec3 param(LWItemID item, LWItemParam which) const;
    // [right | up | forward | world position]·T(−pivot): where the scene places the item's own
    // geometry.
    Matrix34 itemTransform(LWItemID item) const;
    // True when `item` is one of the scene's objects, lights or cameras.
    bool itemExists(LWItemID item) const;
};

// One representative's settings as the transform and the choice use them. Built once per
// emitter run, so that per-instance work reads no strings and asks the host nothing that does
// not change between instances.
//
// Bad input: a NaN or infinite angle, step or scale bound counts as the field's default (angles
// and steps 0, scales 1); a NaN, infinite or negative density counts as 0.
struct PreparedRepresentative {
    int rotationType = 0;
    int orientation = 0;
    int scaleType = 1;
    Vec3 rotationMin, rotationMax, rotationStep; // (heading, pitch, bank), radians
    Vec3 scaleMin{1, 1, 1}, scaleMax{1, 1, 1};
    double density = 1.0;
    // "Point At" modes: the target's world position at the run's time. Without a target item
    // that exists in the scene there is nothing to aim at, and the aiming step is left out.
    bool hasTarget = false;
    Vec3 targetPosition;
    WeightMap densityMap; // empty without a usable map
    WeightMap scaleMap;
};

// The state of one emitter run, on the emitter's stack. Used by one thread only (the choice's
// scratch list changes during the run); the map lookups borrow the frozen mesh, which must
// outlive it.
struct DistributionContext {
    DistributionHost host;
    LWItemID item = LWITEM_NULL;     // the instancer item, which is also the emitter
    std::uint32_t seedBase = 0;      // key of draw 0
    Matrix34 itemFrame;              // [right | up | forward | world position] at the time
    Matrix34 itemFrameInverseLinear; // 3x3 part of inverse(itemFrame)
    std::vector<PreparedRepresentative> representatives; // in the instancer's list order
    // Per-element scratch of the representative choice, sized once per run.
    mutable std::vector<double> weightScratch;

    // `frozenMesh`: the emitter's frozen mesh for the map lookups (null: maps give no value).
    DistributionContext(const InstancerSettings& instancer, const DistributionHost& host,
                        LWMeshInfo* frozenMesh);
};

} // namespace varnix
