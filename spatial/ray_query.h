// RayQuery: the ray record every query level takes, with its spot size, paths and the transform of
// the instance it is in.
#pragma once

#include "distribution/instance_node.h"
#include "framework/host/lwtypes.h"
#include "spatial/instance_path.h"

namespace varnix {

// Far distance of an unbounded ray (also 1/det of a singular matrix).
inline constexpr double unboundedDistance = 1e14;

// A ray's geometry as box and polygon tests read it, without the rest of the record.
struct RayGeometry {
    double origin[3];
    double direction[3];
    double inverseDirection[3];
    double farDistance;
};

// Passed by const reference; a level that changes the ray (instance entry, object entry, the
// nearest traversal) works on its own copy, so no level undoes another's changes. Lives on the
// tracing thread's stack.
struct RayQuery {
    bool shadowRay = false;            // occlusion test towards a light: the shadow filter applies
    LWItemID sourceItem = LWITEM_NULL; // the item the ray belongs to; the light for shadow rays
    double origin[3] = {0, 0, 0};      // in the space of the current level
    double direction[3] = {0, 0, 1};   // unit length, in that space
    double farDistance = unboundedDistance; // hits beyond are ignored
    double inverseDirection[3] = {0, 0, 1}; // 1/direction per axis, 0 where direction is 0
    double spotBase = 0.0;                  // spot size at the origin
    double spotSlope = 0.0;     // spot size growth per unit of distance in the current space
    bool checkSidedness = true; // back-face hits on single-sided surfaces are rejected
    InstancePath sourcePath;    // the surface the ray leaves
    InstancePath currentPath;   // filled while descending
    InstanceNode instanceTransform = identityInstanceNode; // of the innermost instance entered
    bool hasTransform = false;                             // instanceTransform is valid
    const void* searchObject = nullptr; // the object geometry (or instancer) being searched
    LWTextureID clipMap = nullptr;      // clip map of that object, or null
};

// One component of a ray's inverseDirection: 1 / d, and 0 where d is 0.
inline double inverseComponent(double d) {
    return d == 0.0 ? 0.0 : 1.0 / d;
}

// Recomputes inverseDirection from direction.
inline void updateInverseDirection(RayQuery& ray) {
    for (int a = 0; a < 3; ++a)
        ray.inverseDirection[a] = inverseComponent(ray.direction[a]);
}

// A ray from the camera or a light: no source object (path object -1), sidedness checked, identity
// transform. `direction` must be of unit length.
inline RayQuery makeRay(const double origin[3], const double direction[3],
                        double farDistance = unboundedDistance) {
    RayQuery ray;
    for (int a = 0; a < 3; ++a) {
        ray.origin[a] = origin[a];
        ray.direction[a] = direction[a];
    }
    ray.farDistance = farDistance;
    ray.sourcePath.object = noObjectPath;
    updateInverseDirection(ray);
    return ray;
}

} // namespace varnix
