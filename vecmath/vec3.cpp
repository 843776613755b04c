#include "vecmath/vec3.h"

#include <algorithm>

namespace varnix {

namespace {

template <class V, class T> V normalizeAny(V v, V up) {
    T len2 = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(len2 > T(0))) return up; // zero or NaN
    if (std::isinf(len2)) {
        // Huge but finite components: bring them near 1 first (an infinite one stays lost).
        const T largest = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
        if (std::isinf(largest)) return up;
        v = V{v.x / largest, v.y / largest, v.z / largest};
        len2 = v.x * v.x + v.y * v.y + v.z * v.z;
    }
    const T len = std::sqrt(len2);
    return V{v.x / len, v.y / len, v.z / len};
}

} // namespace

Vec3 normalize(Vec3 v) {
    return normalizeAny<Vec3, double>(v, upVector);
}
Vec3f normalize(Vec3f v) {
    return normalizeAny<Vec3f, float>(v, upVectorF);
}

} // namespace varnix
