// How an element kind plugs into RTree: the four element operations and the ray and hit types.
#pragma once

#include "spatial/box.h"

#include <concepts>

namespace varnix {

// What the traversals read of a ray: origin, unit direction, 1/direction per axis (0 where the
// direction is 0) and the far distance (hits beyond it are ignored). The nearest traversal copies
// the ray and shrinks the copy's far distance.
template <class R>
concept TraversalRay = std::copy_constructible<R> && requires(R ray) {
    { ray.origin[0] } -> std::convertible_to<double>;
    { ray.direction[0] } -> std::convertible_to<double>;
    { ray.inverseDirection[0] } -> std::convertible_to<double>;
    ray.farDistance = 1.0;
};

// An element kind K names its element, ray, hit and hit-list types and supplies, through a value
// of K kept by the tree (stateless kinds cost nothing):
//   key(e, axis)                 the value along axis 0, 1 or 2 by which the build splits elements
//   box(e)                       the element's box
//   elementNearest(e, ray, hit)  true when the element has an accepted hit within ray.farDistance;
//                                only then is `hit` overwritten
//   elementAny(e, ray)           true when the element has any accepted hit within ray.farDistance
//   elementCollect(e, list, ray) appends every accepted hit of the element to `list`
//   hitDistance(hit)             the distance of a hit written by elementNearest
// All of them must be callable concurrently from several threads on a built tree.
template <class K>
concept RTreeElementKind = std::movable<typename K::Element> && TraversalRay<typename K::Ray> &&
    requires(const K& kind, const typename K::Element& e, int axis, const typename K::Ray& ray,
             typename K::Hit& hit, const typename K::Hit& constHit, typename K::HitList& list) {
    { kind.key(e, axis) } -> std::convertible_to<float>;
    { kind.box(e) } -> std::convertible_to<Box>;
    { kind.elementNearest(e, ray, hit) } -> std::convertible_to<bool>;
    { kind.elementAny(e, ray) } -> std::convertible_to<bool>;
    kind.elementCollect(e, list, ray);
    { kind.hitDistance(constHit) } -> std::convertible_to<double>;
};

} // namespace varnix
