// RayHit: the hit record that query objects fill and carry back out through instance levels, and
// the list that collects owned hits.
#pragma once

#include "distribution/instance_node.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace varnix {

// Abstract base of every hit. The shading operations (shade, transmission) are added by the
// shading code; the spatial queries need only the distance and the move out of an instance.
class RayHit {
public:
    virtual ~RayHit() = default;

    // The ray parameter of the hit in the hit's current space: the world distance once the last
    // instance level has called toWorld. Written by whoever accepts the hit.
    double distance = 0.0;

    // The ray met the front side of the surface.
    virtual bool frontFacing() const { return true; }
    // Moves the hit out of one instance level whose transform is `node`: ray, distance and
    // accumulated transform become those of the enclosing space.
    virtual void toWorld(const InstanceNode& node) = 0;
};

// Hits collected by collectHits, owned by the list (and so by the caller who made it). Grows to 4
// on the first hit, then doubles.
class HitList {
public:
    void append(std::unique_ptr<RayHit> hit) {
        if (hits_.size() == hits_.capacity()) hits_.reserve(hits_.empty() ? 4 : 2 * hits_.size());
        hits_.push_back(std::move(hit));
    }
    std::size_t size() const { return hits_.size(); }
    bool empty() const { return hits_.empty(); }
    RayHit& operator[](std::size_t i) { return *hits_[i]; }
    const RayHit& operator[](std::size_t i) const { return *hits_[i]; }
    void clear() { hits_.clear(); }
    // Stable sort of the hits by `before(a, b)`.
    template <class Before> void sortBy(Before before) {
        std::stable_sort(hits_.begin(), hits_.end(),
                         [&](const auto& a, const auto& b) { return before(*a, *b); });
    }

private:
    std::vector<std::unique_ptr<RayHit>> hits_;
};

} // namespace varnix
