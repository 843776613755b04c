#include "spatial/render_instance.h"

#include "spatial/affine.h"
#include "spatial/object_query.h"

#include <cmath>
#include <limits>
#include <typeinfo>

namespace varnix {

void enterInstanceRay(const RayQuery& ray, const InstanceNode& node, RayGeometry& inside,
                      double& spotSlope) {
    const float* toLocal = node.toLocal;

    double direction[3];
    applyVector(toLocal, ray.direction, direction);
    const double stretch = length3(direction); // local length of one unit along the ray
    const bool stretched = stretch > 0.0 && std::isfinite(stretch);
    if (stretched) {
        for (double& d : direction)
            d /= stretch;
    } else {
        direction[0] = 0.0;
        direction[1] = 1.0;
        direction[2] = 0.0;
    }
    applyPoint(toLocal, ray.origin, inside.origin);

    // toLocal is linear along the ray, so the far point maps to `stretch` times the distance.
    inside.farDistance =
        ray.farDistance < unboundedDistance ? ray.farDistance * stretch : ray.farDistance;
    // The spot grows by spotSlope per world unit, which is `stretch` units inside.
    spotSlope = stretched ? ray.spotSlope / stretch : ray.spotSlope;

    for (int a = 0; a < 3; ++a) {
        inside.direction[a] = direction[a];
        inside.inverseDirection[a] = direction[a] == 0.0 ? 0.0 : 1.0 / direction[a];
    }
}

void enterInstance(RayQuery& ray, PathId sourceId, const InstanceNode& node) {
    ray.currentPath.ids.push(sourceId);
    RayGeometry inside;
    double spotSlope;
    enterInstanceRay(ray, node, inside, spotSlope);
    for (int a = 0; a < 3; ++a) {
        ray.origin[a] = inside.origin[a];
        ray.direction[a] = inside.direction[a];
        ray.inverseDirection[a] = inside.inverseDirection[a];
    }
    ray.farDistance = inside.farDistance;
    ray.spotSlope = spotSlope;
    ray.instanceTransform = node;
    ray.hasTransform = true;
}

Box transformedBox(const Box& box, const float m[12]) {
    if (box.empty()) return Box{};
    double lo[3] = {std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()};
    double hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {(corner & 1) ? box.max[0] : box.min[0],
                             (corner & 2) ? box.max[1] : box.min[1],
                             (corner & 4) ? box.max[2] : box.min[2]};
        double q[3];
        applyPoint(m, p, q);
        for (int a = 0; a < 3; ++a) {
            if (q[a] < lo[a]) lo[a] = q[a];
            if (q[a] > hi[a]) hi[a] = q[a];
        }
    }
    Box out;
    for (int a = 0; a < 3; ++a) {
        out.min[a] = floatBelow(lo[a]);
        out.max[a] = floatAbove(hi[a]);
    }
    return out;
}

RenderInstance::RenderInstance(PathId sourceId, const Intersectable* group,
                               const InstanceNode& node)
    : sourceId_(sourceId), group_(group), node_(node) {
    box = transformedBox(group->box, node.toWorld);
}

namespace {

// The group as one object's query over a polygon tree, or null. Such a group is entered without
// copying the ray record: it reads the caller's record and only the entered ray's geometry is new.
const ObjectQuery* objectGroup(const Intersectable& group) {
    if (typeid(group) != typeid(ObjectQuery)) return nullptr;
    const auto* object = static_cast<const ObjectQuery*>(&group);
    return object->entersWithoutRecord() ? object : nullptr;
}

} // namespace

bool instanceNearestHit(PathId sourceId, const Intersectable& group, const InstanceNode& node,
                        const RayQuery& ray, RayHit& hit) {
    if (const ObjectQuery* object = objectGroup(group)) {
        if (!object->nearestHitInInstance(ray, sourceId, node, hit)) return false;
    } else {
        RayQuery inside = ray;
        enterInstance(inside, sourceId, node);
        if (!group.nearestHit(inside, hit)) return false;
    }
    hit.toWorld(node);
    return true;
}

bool instanceAnyHit(PathId sourceId, const Intersectable& group, const InstanceNode& node,
                    const RayQuery& ray) {
    if (const ObjectQuery* object = objectGroup(group))
        return object->anyHitInInstance(ray, sourceId, node);
    RayQuery inside = ray;
    enterInstance(inside, sourceId, node);
    return group.anyHit(inside);
}

void instanceCollectHits(PathId sourceId, const Intersectable& group, const InstanceNode& node,
                         HitList& list, const RayQuery& ray) {
    const std::size_t before = list.size();
    if (const ObjectQuery* object = objectGroup(group)) {
        object->collectHitsInInstance(list, ray, sourceId, node);
    } else {
        RayQuery inside = ray;
        enterInstance(inside, sourceId, node);
        group.collectHits(list, inside);
    }
    for (std::size_t i = before; i < list.size(); ++i)
        list[i].toWorld(node);
}

bool RenderInstance::nearestHit(const RayQuery& ray, RayHit& hit) const {
    return instanceNearestHit(sourceId_, *group_, node_, ray, hit);
}

bool RenderInstance::anyHit(const RayQuery& ray) const {
    return instanceAnyHit(sourceId_, *group_, node_, ray);
}

void RenderInstance::collectHits(HitList& list, const RayQuery& ray) const {
    instanceCollectHits(sourceId_, *group_, node_, list, ray);
}

} // namespace varnix
