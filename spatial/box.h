// Axis-aligned bounding box of six floats: pure maths, no host types.
#pragma once

#include <cmath>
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

// The largest float not above `v`, and the smallest float not below it: bounds computed in double
// stay bounds when stored as float.
inline float floatBelow(double v) {
    float f = static_cast<float>(v);
    if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}
inline float floatAbove(double v) {
    float f = static_cast<float>(v);
    if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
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
