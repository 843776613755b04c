#include "spatial/instance_tree.h"

#include "spatial/ray_box.h"

#include <utility>

namespace varnix {

InstanceTree::InstanceTree(std::vector<std::unique_ptr<Intersectable>>&& elements)
    : tree_(std::move(elements)) {
    box = tree_.rootBox();
}

InstanceSet::InstanceSet(std::unique_ptr<Intersectable> root) : root_(std::move(root)) {
    if (root_) box = root_->box;
    rootPair_ = boxPair(box, box);
}

std::unique_ptr<InstanceSet>
InstanceSet::fromList(std::vector<std::unique_ptr<Intersectable>>&& elements) {
    std::unique_ptr<Intersectable> root;
    if (elements.size() == 1) {
        root = std::move(elements.front());
        elements.clear();
    } else if (elements.size() >= 2) {
        root = std::make_unique<InstanceTree>(std::move(elements));
    }
    return std::make_unique<InstanceSet>(std::move(root));
}

bool InstanceSet::reaches(const RayQuery& ray) const {
    if (!root_) return false;
    PairSlabs slabs;
    rayPairSlabs(rootPair_, ray.origin, ray.direction, ray.inverseDirection, slabs);
    return (pairHits(slabs, ray.farDistance) & 1) != 0;
}

bool InstanceSet::nearestHit(const RayQuery& ray, RayHit& hit) const {
    return reaches(ray) && root_->nearestHit(ray, hit);
}

bool InstanceSet::anyHit(const RayQuery& ray) const {
    return reaches(ray) && root_->anyHit(ray);
}

void InstanceSet::collectHits(HitList& list, const RayQuery& ray) const {
    if (reaches(ray)) root_->collectHits(list, ray);
}

} // namespace varnix
