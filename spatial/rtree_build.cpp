#include "spatial/rtree_build.h"

#include "spatial/rtree_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace varnix {

namespace {

void insertionSort(RTreeSplitRecord* first, RTreeSplitRecord* last, int axis) {
    for (RTreeSplitRecord* i = first + 1; i < last; ++i) {
        const RTreeSplitRecord moving = *i;
        RTreeSplitRecord* j = i;
        while (j > first && moving.key[axis] < (j - 1)->key[axis]) {
            *j = *(j - 1);
            --j;
        }
        *j = moving;
    }
}

void sortBlock(RTreeSplitRecord* first, RTreeSplitRecord* last, int axis) {
    if (last - first <= rtreeInsertionSortRun) {
        insertionSort(first, last, axis);
        return;
    }
    std::sort(first, last, [axis](const RTreeSplitRecord& a, const RTreeSplitRecord& b) {
        return a.key[axis] < b.key[axis];
    });
}

// Moves the records of [first, last) whose key passes `before` to the front, keeping no order;
// returns the end of that front part. Branch-free: every record is swapped whether it moves or
// not, which costs less than mispredicting half of the comparisons on unordered keys.
template <class Before>
RTreeSplitRecord* partitionFront(RTreeSplitRecord* first, RTreeSplitRecord* last, Before before) {
    RTreeSplitRecord* front = first;
    for (RTreeSplitRecord* j = first; j < last; ++j) {
        const RTreeSplitRecord moving = *j;
        *j = *front;
        *front = moving;
        front += before(moving) ? 1 : 0;
    }
    return front;
}

float medianOfThree(float a, float b, float c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Quickselect: afterwards no key in [first, nth) is greater than any key in [nth, last).
void selectSplit(RTreeSplitRecord* first, RTreeSplitRecord* nth, RTreeSplitRecord* last, int axis) {
    while (last - first > rtreeInsertionSortRun) {
        const float pivot = medianOfThree(first->key[axis], first[(last - first) / 2].key[axis],
                                          (last - 1)->key[axis]);
        // [first, less) < pivot <= [less, last). The pivot's own record lands on the right, so the
        // right part is never empty.
        RTreeSplitRecord* less = partitionFront(
            first, last, [axis, pivot](const RTreeSplitRecord& r) { return r.key[axis] < pivot; });
        if (nth < less) {
            last = less;
        } else if (less > first) {
            first = less;
        } else {
            // Nothing is below the pivot: it is the minimum. Split off the records equal to it,
            // which makes progress however many keys are equal.
            RTreeSplitRecord* equal =
                partitionFront(first, last, [axis, pivot](const RTreeSplitRecord& r) {
                    return !(pivot < r.key[axis]);
                });
            if (nth < equal) return;
            first = equal;
        }
    }
    insertionSort(first, last, axis);
}

} // namespace

void rtreeArrange(RTreeSplitRecord* records, std::int32_t n) {
    if (n < 3) return;
    int axis = 0;
    for (std::int32_t block = rtreeTopBlock(n); block > 2; block /= 2) {
        const std::int32_t half = block / 2;
        for (std::int32_t start = 0; start < n; start += block) {
            const std::int32_t length = std::min(block, n - start);
            if (length <= half) continue; // the whole block already is the first half
            RTreeSplitRecord* first = records + start;
            if (length < rtreeFullSortLimit) {
                sortBlock(first, first + length, axis);
            } else {
                selectSplit(first, first + half, first + length, axis);
            }
        }
        axis = (axis + 1) % 3;
    }
}

Box rtreeFillUpperBoxes(BoxQuad* nodeQuads, std::int32_t internalCount) {
    for (std::int32_t j = rtreeFirstLeafParent(internalCount) - 1; j >= 0; --j) {
        const std::int32_t c = rtreeFirstChild(j);
        rtreeSetNodeBox(nodeQuads, j,
                        united(rtreeNodeBox(nodeQuads, c), rtreeNodeBox(nodeQuads, c + 1)));
    }
    return united(rtreeNodeBox(nodeQuads, 0), rtreeNodeBox(nodeQuads, 1));
}

Box rtreeElementBox(const Box& box) {
    if (box.empty()) return box;
    float side = 0.0f;
    for (int a = 0; a < 3; ++a)
        side = std::max(side, box.max[a] - box.min[a]);
    Box padded = box;
    for (int a = 0; a < 3; ++a) {
        const float pad = 1e-6f * (std::fabs(box.min[a]) + std::fabs(box.max[a])) + 1e-5f * side;
        padded.min[a] = box.min[a] - pad;
        padded.max[a] = box.max[a] + pad;
    }
    return padded;
}

} // namespace varnix
