#include "spatial/render_instance.h"

#include "spatial/affine.h"
#include "spatial/object_query.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace varnix {

LocalLine localLine(const RayQuery& ray, const InstanceNode& node) {
    LocalLine line;
    applyPoint(node.toLocal, ray.origin, line.origin);
    applyVector(node.toLocal, ray.direction, line.direction);
    return line;
}

void enterInstanceRay(const RayQuery& ray, const LocalLine& line, RayGeometry& inside,
                      double& spotSlope) {
    double direction[3] = {line.direction[0], line.direction[1], line.direction[2]};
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
    for (int a = 0; a < 3; ++a)
        inside.origin[a] = line.origin[a];

    // toLocal is linear along the ray, so the far point maps to `stretch` times the distance.
    inside.farDistance =
        ray.farDistance < unboundedDistance ? ray.farDistance * stretch : ray.farDistance;
    // The spot grows by spotSlope per world unit, which is `stretch` units inside.
    spotSlope = stretched ? ray.spotSlope / stretch : ray.spotSlope;

    for (int a = 0; a < 3; ++a) {
        inside.direction[a] = direction[a];
        inside.inverseDirection[a] = inverseComponent(direction[a]);
    }
}

void enterInstance(RayQuery& ray, PathId sourceId, const InstanceNode& node) {
    ray.currentPath.ids.push(sourceId);
    RayGeometry inside;
    double spotSlope;
    enterInstanceRay(ray, localLine(ray, node), inside, spotSlope);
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

Box instanceWorldBox(const Box& box, const BoundingSphere* sphere, const float m[12]) {
    if (box.empty()) return Box{};
    // The box as centre and half sides (exact in double): axis r of the mapped box reaches
    // sum |m[r][j]| * half[j] from the mapped centre, the bounds of the eight mapped corners.
    double center[3], half[3];
    for (int a = 0; a < 3; ++a) {
        center[a] = 0.5 * (static_cast<double>(box.min[a]) + box.max[a]);
        half[a] = 0.5 * (static_cast<double>(box.max[a]) - box.min[a]);
    }
    double mapped[3];
    applyPoint(m, center, mapped);
    const bool round = sphere && sphere->radius >= 0.0;
    double sphereCenter[3] = {0.0, 0.0, 0.0};
    if (round) applyPoint(m, sphere->center, sphereCenter);
    Box out;
    for (int r = 0; r < 3; ++r) {
        const float* row = m + 4 * r;
        const double extent =
            std::fabs(row[0]) * half[0] + std::fabs(row[1]) * half[1] + std::fabs(row[2]) * half[2];
        double lo = mapped[r] - extent, hi = mapped[r] + extent;
        if (round) {
            // A point of the sphere moves along axis r by at most the radius times the length
            // of row r.
            const double length = std::sqrt(static_cast<double>(row[0]) * row[0] +
                                            static_cast<double>(row[1]) * row[1] +
                                            static_cast<double>(row[2]) * row[2]);
            const double radius = sphere->reach * length * (1.0 + 1e-9);
            lo = std::max(lo, sphereCenter[r] - radius);
            hi = std::min(hi, sphereCenter[r] + radius);
        }
        // (A NaN in the transform leaves nothing to hit.)
        if (!(lo <= hi)) return Box{};
        out.min[r] = floatBelow(lo);
        out.max[r] = floatAbove(hi);
    }
    return out;
}

RenderInstance::RenderInstance(PathId sourceId, const Intersectable* group,
                               const InstanceNode& node)
    : sourceId_(sourceId), group_(group), node_(node) {
    box = instanceWorldBox(group->box, group->sphere(), node.toWorld);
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
