// InstanceTree (an R-tree over owned query objects, itself a query object) and InstanceSet (the
// box-guarded root of one of the renderer's per-frame sets).
#pragma once

#include "spatial/intersectable.h"
#include "spatial/rtree.h"

#include <memory>
#include <vector>

namespace varnix {

// Element kind of an InstanceTree: owned query objects, keyed by their box minimum, queried
// through their own operations.
struct IntersectableElementKind {
    using Element = std::unique_ptr<Intersectable>;
    using Ray = RayQuery;
    using Hit = RayHit;
    using HitList = varnix::HitList;

    float key(const Element& e, int axis) const { return e->box.min[axis]; }
    Box box(const Element& e) const { return e->box; }
    bool elementNearest(const Element& e, const RayQuery& ray, RayHit& hit) const {
        return e->nearestHit(ray, hit);
    }
    bool elementAny(const Element& e, const RayQuery& ray) const { return e->anyHit(ray); }
    void elementCollect(const Element& e, HitList& list, const RayQuery& ray) const {
        e->collectHits(list, ray);
    }
    double hitDistance(const RayHit& hit) const { return hit.distance; }
    // Each element is an object of its own on the heap: its first lines (the virtual table
    // pointer, the box, a render instance's id, group and transform) are fetched ahead.
    void prefetch(const Element& e) const {
        const char* object = reinterpret_cast<const char*>(e.get());
        __builtin_prefetch(object);
        __builtin_prefetch(object + 64);
        __builtin_prefetch(object + 128);
    }
};

using IntersectableTree = RTree<IntersectableElementKind>;

// Owns its elements; its box is the tree's root box, so a tree can be an element of another tree
// or the root of a set. Its queries do not test that box (whoever holds the tree does).
class InstanceTree final : public Intersectable {
public:
    // Builds over `elements`, taking over the vector's elements (it is left empty).
    explicit InstanceTree(std::vector<std::unique_ptr<Intersectable>>&& elements);

    bool nearestHit(const RayQuery& ray, RayHit& hit) const override {
        return tree_.nearestHit(ray, hit);
    }
    bool anyHit(const RayQuery& ray) const override { return tree_.anyHit(ray); }
    void collectHits(HitList& list, const RayQuery& ray) const override {
        tree_.collectHits(list, ray);
    }

    const IntersectableTree& tree() const { return tree_; }

private:
    IntersectableTree tree_;
};

// One of the renderer's sets: a root query object (or none). Its queries find nothing without a
// root or when the ray misses the root's box, and otherwise forward to the root.
class InstanceSet final : public Intersectable {
public:
    explicit InstanceSet(std::unique_ptr<Intersectable> root);

    // The set over `elements` (taken over, the vector is left empty): no root for none, the
    // element itself for one, an InstanceTree over them for two or more.
    static std::unique_ptr<InstanceSet>
    fromList(std::vector<std::unique_ptr<Intersectable>>&& elements);

    const Intersectable* root() const { return root_.get(); }

    bool nearestHit(const RayQuery& ray, RayHit& hit) const override;
    bool anyHit(const RayQuery& ray) const override;
    void collectHits(HitList& list, const RayQuery& ray) const override;

private:
    bool reaches(const RayQuery& ray) const;

    std::unique_ptr<Intersectable> root_;
    // The root's box as both boxes of a pair: the pair test decides without the early exits of
    // the single one, which rays from inside the set would mispredict.
    BoxPair rootPair_;
};

} // namespace varnix
