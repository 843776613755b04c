// RTreeObjectIntersect: one accepted intersection with instanced object geometry, carried out
// through the instance levels and filled into the host's micro-polygon on demand.
#pragma once

#include "distribution/instance_node.h"
#include "framework/host/lwtxtr.h"
#include "framework/host/lwtypes.h"
#include "spatial/instance_path.h"
#include "spatial/object_records.h"
#include "spatial/ray_hit.h"
#include "spatial/shading_host_functions.h"

#include <cstdint>
#include <typeinfo>

namespace varnix {

struct ObjectGeometry;

// A ray in the hit's current space and the hit's parameter on it (1e14 for an unbounded one).
struct HitRay {
    double origin[3] = {0, 0, 0};
    double direction[3] = {0, 0, 1};
    double t = 0.0;
};

// Lives on the tracing thread (stack or collect list); points at read-only geometry.
class RTreeObjectIntersect : public RayHit {
public:
    // A new hit: empty path (top -1, object 0, polygon null), micro-polygon not yet filled (the
    // first fill initialises it through the host's initMP, neutral values when the host offers
    // none, before writing its fields).
    RTreeObjectIntersect();

    InstancePath path;      // instance ids, object item and hit polygon
    double spotSize = 0.0;  // spotBase + t * spotSlope of the ray the hit was found in
    double spotSlope = 0.0; // that ray's spotSlope
    LWMicropol micropol;    // valid once `filled`; not read or written before
    bool filled = false;    // later fills only refresh the ray functions
    HitRay ray;             // in the hit's current space
    const ObjectGeometry* geometry = nullptr;
    const PolygonRecord* polygon = nullptr;
    bool facingFront = true;                       // the ray met the polygon's front side
    std::int32_t polygonTag = 0;                   // 0, 1, 2 projection axis, 3 non-planar
    InstanceNode transform = identityInstanceNode; // maps the innermost object space outwards
    bool hasTransform = false;

    bool frontFacing() const override { return facingFront; }

    // Moves the hit out of one instance level with transform `node`: the ray's origin and
    // direction are mapped (direction renormalised), t becomes the distance to the mapped hit
    // point (1e14 stays 1e14), `distance` := t, and `transform` accumulates `node`.
    void toWorld(const InstanceNode& node) override;

    // Fills the micro-polygon from the hit once (positions in world space and on the base mesh,
    // normals facing the viewer, interpolation corners, transforms, spot size); copies the ray
    // functions of `host` whenever it offers them. Throws PluginException
    // "RTreeObjectIntersect::fillLWPMicroPolygon: No polygon!" for a hit without polygon.
    // Reads the surface's "Bump" through the host's surface functions when offered.
    void fillLWPMicroPolygon(const ShadingHostFunctions& host);

    // Fills as if toWorld(node) had been applied first; every other field keeps its value.
    void fillTransformed(const ShadingHostFunctions& host, const InstanceNode& node);

    // Copies an accepted scratch hit's result into this hit (the micro-polygon only when the
    // scratch was filled).
    void assignFrom(const RTreeObjectIntersect& scratch);
};

// The hit as a hit on object geometry, or null. Almost every hit is exactly that type, which a
// type comparison tells without the walk of a dynamic_cast (asked for every shaded hit).
inline RTreeObjectIntersect* objectHitOf(RayHit& hit) {
    if (typeid(hit) == typeid(RTreeObjectIntersect)) return static_cast<RTreeObjectIntersect*>(&hit);
    return dynamic_cast<RTreeObjectIntersect*>(&hit);
}
inline const RTreeObjectIntersect* objectHitOf(const RayHit& hit) {
    return objectHitOf(const_cast<RayHit&>(hit));
}

// Neutral micro-polygon values, as the host's initMP sets them: used when the host has none.
void initMicropolNeutral(LWMicropol& mp);

// out = a * b for 3x4 matrices (b applied first), computed in double and stored as float.
void composeAffine(const float a[12], const float b[12], float out[12]);

// Inverse of a 3x3 matrix by the one inverse rule (vecmath/matrix34.h: adjugate / determinant,
// the adjugate times 1e14 for a determinant of exactly 0). Row-major, `in` and `out` may not
// alias.
void invert3x3(const double in[9], double out[9]);

} // namespace varnix
