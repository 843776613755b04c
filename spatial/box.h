// Axis-aligned bounding box of six floats: pure maths, no host types.
#pragma once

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

} // namespace varnix
