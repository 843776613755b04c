// RenderInstance: one instance of a representative's geometry group, entered by transforming the
// ray into the group's space.
#pragma once

#include "distribution/instance_node.h"
#include "spatial/intersectable.h"
#include "spatial/ray_query.h"

namespace varnix {

// Turns `ray` (a copy owned by the caller) into the ray inside an instance with id `sourceId` and
// transform `node`:
//  - pushes sourceId on currentPath.ids (PluginException "HardStack Full!" beyond the capacity;
//    the ray is then unchanged),
//  - maps origin by toLocal, direction by its 3x3 part and normalises it (a zero result becomes
//    (0, 1, 0)),
//  - maps a bounded far distance to the same far point inside; an unbounded one (1e14 or more)
//    stays as it is,
//  - divides spotSlope by the length that one unit of the ray's direction takes inside, so spot
//    sizes keep their world size (bounded or not),
//  - sets instanceTransform to `node`, hasTransform, and recomputes inverseDirection.
void enterInstance(RayQuery& ray, PathId sourceId, const InstanceNode& node);

// The ray's line inside an instance, the first step of the entry's arithmetic: origin and
// direction mapped by toLocal, the direction not yet normalised (its length is the length that
// one unit along the ray takes inside, and the line's parameter still counts world units).
struct LocalLine {
    double origin[3];
    double direction[3];
};
LocalLine localLine(const RayQuery& ray, const InstanceNode& node);

// The arithmetic of enterInstance without the record, from `line` (localLine of `ray` and the
// instance): the entered ray's origin, direction, inverseDirection and farDistance into `inside`,
// its spot slope into `spotSlope`, bit for bit as enterInstance computes them. Pushes nothing and
// reads only `ray`'s geometry and spot slope.
void enterInstanceRay(const RayQuery& ray, const LocalLine& line, RayGeometry& inside,
                      double& spotSlope);

// The queries of an instance (id `sourceId`, transform `node`) of `group`: enter the instance,
// query the group, and move the group's hits (the one found, or those appended by this call) out
// to the caller's space with RayHit::toWorld. What a RenderInstance answers, for instances that
// exist only during one query (a surface emitter's cells).
bool instanceNearestHit(PathId sourceId, const Intersectable& group, const InstanceNode& node,
                        const RayQuery& ray, RayHit& hit);
bool instanceAnyHit(PathId sourceId, const Intersectable& group, const InstanceNode& node,
                    const RayQuery& ray);
void instanceCollectHits(PathId sourceId, const Intersectable& group, const InstanceNode& node,
                         HitList& list, const RayQuery& ray);

// The world box of an instance with transform `m` (3x4) of a group with box `box` and sphere
// `sphere` (may be null): the bounds of the eight corners of `box` mapped by `m`, cut down to the
// bounds of the mapped sphere (an ellipsoid), rounded outwards to float. A rotated round object
// fills the second far better than the first. An empty box stays empty.
Box instanceWorldBox(const Box& box, const BoundingSphere* sphere, const float m[12]);

// Owned by the instance tree or set that holds it; does not own its group, which must outlive it.
class RenderInstance final : public Intersectable {
public:
    // Copies the node, keeps the id and the group and computes the world box (instanceWorldBox
    // with toWorld).
    RenderInstance(PathId sourceId, const Intersectable* group, const InstanceNode& node);

    PathId sourceId() const { return sourceId_; }
    const Intersectable* group() const { return group_; }
    const InstanceNode& node() const { return node_; }

    // instanceNearestHit, instanceAnyHit and instanceCollectHits of this instance.
    bool nearestHit(const RayQuery& ray, RayHit& hit) const override;
    bool anyHit(const RayQuery& ray) const override;
    void collectHits(HitList& list, const RayQuery& ray) const override;

private:
    PathId sourceId_;
    const Intersectable* group_;
    InstanceNode node_;
};

} // namespace varnix
