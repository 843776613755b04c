// Axis-aligned bounding box of six floats: pure maths, no host types.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace varnix {

// min x, y, z then max x, y, z. A box is empty when min.x > max.x; an empty box is written as
// min (1, 0, 0), max (-1, 0, 0).
struct Box {
    float min[3] = {1.0f, 0.0f, 0.0f};
    float max[3] = {-1.0f, 0.0f, 0.0f};

    bool empty() const { return min[0] > max[0]; }

    // Component i of the six in storage order (0 to 2 the minimum, 3 to 5 the maximum).
    float component(int i) const { return i < 3 ? min[i] : max[i - 3]; }
};

// Two sibling boxes side by side, component by component: lo[a][k] is the minimum along axis a of
// box k, hi[a][k] its maximum. Same size as the two boxes, but each component of both is one
// 8-byte load away from a SIMD register, which the tree's paired box tests read.
struct BoxPair {
    float lo[3][2] = {{1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    float hi[3][2] = {{-1.0f, -1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};

    // The two minima (maxima) along axis a, as the pair tests read them.
    const float* low(int a) const { return lo[a]; }
    const float* high(int a) const { return hi[a]; }
};
static_assert(sizeof(BoxPair) == 2 * sizeof(Box));

// Four boxes side by side in the same way: lo[a][k] is the minimum along axis a of box k. Each
// component of all four is one aligned 16-byte load; on a 32-byte boundary a quad spans two cache
// lines.
struct alignas(32) BoxQuad {
    float lo[3][4] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    float hi[3][4] = {
        {-1.0f, -1.0f, -1.0f, -1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
};
static_assert(sizeof(BoxQuad) == 4 * sizeof(Box));

// Boxes `first` and first + 1 (first 0 or 2) of a quad, read as a pair.
struct QuadHalf {
    const BoxQuad* quad;
    int first;

    const float* low(int a) const { return quad->lo[a] + first; }
    const float* high(int a) const { return quad->hi[a] + first; }
};

inline BoxPair boxPair(const Box& first, const Box& second) {
    BoxPair p;
    for (int a = 0; a < 3; ++a) {
        p.lo[a][0] = first.min[a], p.lo[a][1] = second.min[a];
        p.hi[a][0] = first.max[a], p.hi[a][1] = second.max[a];
    }
    return p;
}

// Writes `box` as box k of a BoxPair (k 0 or 1) or a BoxQuad (0 to 3).
template <class Group> void setBoxOf(Group& group, int k, const Box& box) {
    for (int a = 0; a < 3; ++a)
        group.lo[a][k] = box.min[a], group.hi[a][k] = box.max[a];
}

// Box k of a BoxPair (k 0 or 1) or a BoxQuad (0 to 3).
template <class Group> Box boxOf(const Group& group, int k) {
    Box b;
    for (int a = 0; a < 3; ++a)
        b.min[a] = group.lo[a][k], b.max[a] = group.hi[a][k];
    return b;
}

// The empty box.
inline constexpr Box emptyBox() {
    return Box{};
}

// Grows `into` to cover `other`. Uniting with an empty box changes nothing; uniting into an empty
// box copies the other one.
inline void unite(Box& into, const Box& other) {
    if (other.empty()) return;
    if (into.empty()) {
        into = other;
        return;
    }
    for (int a = 0; a < 3; ++a) {
        if (other.min[a] < into.min[a]) into.min[a] = other.min[a];
        if (other.max[a] > into.max[a]) into.max[a] = other.max[a];
    }
}

inline Box united(Box a, const Box& b) {
    unite(a, b);
    return a;
}

// The union of the two boxes of a pair.
inline Box pairUnion(const BoxPair& p) {
    return united(boxOf(p, 0), boxOf(p, 1));
}

// Grows `into` to contain the point p.
inline void include(Box& into, const float p[3]) {
    if (into.empty()) {
        for (int a = 0; a < 3; ++a)
            into.min[a] = into.max[a] = p[a];
        return;
    }
    for (int a = 0; a < 3; ++a) {
        if (p[a] < into.min[a]) into.min[a] = p[a];
        if (p[a] > into.max[a]) into.max[a] = p[a];
    }
}

// The float next to the finite or infinite `f` towards minus (plus) infinity, as std::nextafter
// gives it, without the library call: floats of one sign are ordered as their bit patterns.
inline float floatStepDown(float f) {
    if (f == 0.0f) return -std::numeric_limits<float>::denorm_min();
    const auto bits = std::bit_cast<std::uint32_t>(f);
    return std::bit_cast<float>(f > 0.0f ? bits - 1 : bits + 1);
}
inline float floatStepUp(float f) {
    if (f == 0.0f) return std::numeric_limits<float>::denorm_min();
    const auto bits = std::bit_cast<std::uint32_t>(f);
    return std::bit_cast<float>(f > 0.0f ? bits + 1 : bits - 1);
}

// The largest float not above `v`, and the smallest float not below it: bounds computed in double
// stay bounds when stored as float.
inline float floatBelow(double v) {
    const float f = static_cast<float>(v);
    return static_cast<double>(f) > v ? floatStepDown(f) : f;
}
inline float floatAbove(double v) {
    const float f = static_cast<float>(v);
    return static_cast<double>(f) < v ? floatStepUp(f) : f;
}

// The box of every point p + q with p in `box` and q in `offsets`: minimum plus minimum, maximum
// plus maximum, rounded outwards. Empty when either is empty.
inline Box offsetBox(const Box& box, const Box& offsets) {
    if (box.empty() || offsets.empty()) return Box{};
    Box out;
    for (int a = 0; a < 3; ++a) {
        out.min[a] = floatBelow(static_cast<double>(box.min[a]) + offsets.min[a]);
        out.max[a] = floatAbove(static_cast<double>(box.max[a]) + offsets.max[a]);
    }
    return out;
}

} // namespace varnix
