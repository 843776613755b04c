/*
 * Builds, combines and inverts affine 3x4 matrices stored row by row, with the translation in
 * m[3], m[7] and m[11] and an implied last row 0 0 0 1. Vectors are columns, so the right factor
 * of a product acts first. The builders return plain values to be chained with operator*, and
 * inverse extends inverseLinear by the translation.
 */
#include "vecmath/matrix34.h"

#include <algorithm>

namespace varnix {

Matrix34 operator*(const Matrix34& a, const Matrix34& b) {
    Matrix34 r;
    for (int row = 0; row < 3; ++row) {
        const double* ar = a.m + row * 4;
        for (int c = 0; c < 4; ++c)
            r.m[row * 4 + c] = ar[0] * b.m[c] + ar[1] * b.m[4 + c] + ar[2] * b.m[8 + c];
        // The implied 1 in b's last row lets a's translation through in the fourth column only.
        // For translation(t) * scaling(s) this gives m[3] = t.x, unscaled.
        r.m[row * 4 + 3] += ar[3];
    }
    return r;
}

double determinantLinear(const Matrix34& a) {
    const double* m = a.m;
    return m[0] * (m[5] * m[10] - m[6] * m[9]) + m[1] * (m[6] * m[8] - m[4] * m[10]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

Matrix34 inverseLinear(const Matrix34& a) {
    const double* m = a.m;
    // Adjugate (transposed cofactors) of the 3x3 part.
    const double c00 = m[5] * m[10] - m[6] * m[9];
    const double c01 = m[2] * m[9] - m[1] * m[10];
    const double c02 = m[1] * m[6] - m[2] * m[5];
    const double c10 = m[6] * m[8] - m[4] * m[10];
    const double c11 = m[0] * m[10] - m[2] * m[8];
    const double c12 = m[2] * m[4] - m[0] * m[6];
    const double c20 = m[4] * m[9] - m[5] * m[8];
    const double c21 = m[1] * m[8] - m[0] * m[9];
    const double c22 = m[0] * m[5] - m[1] * m[4];
    const double det = m[0] * c00 + m[1] * c10 + m[2] * c20;
    // Only an exact zero takes the fixed factor and avoids the division; a tiny determinant still
    // gives very large entries.
    const double s = det == 0.0 ? singularInverseFactor : 1.0 / det;
    return {{c00 * s, c01 * s, c02 * s, 0.0, c10 * s, c11 * s, c12 * s, 0.0, c20 * s, c21 * s,
             c22 * s, 0.0}};
}

Matrix34 inverse(const Matrix34& a) {
    // Undoing x' = A x + t gives x = A⁻¹ x' − A⁻¹ t, so the translation must pass through the
    // inverted linear part. Scaling by 2 with t.x = 6 inverts to 0.5 and −3.
    Matrix34 r = inverseLinear(a);
    // −(adj·t)·s, with s already folded into the 3x3 part.
    const Vec3 t = applyLinear(r, a.column(3));
    r.m[3] = -t.x;
    r.m[7] = -t.y;
    r.m[11] = -t.z;
    return r;
}

// Angles are in radians. A quarter turn takes +Z to +X here, +Y to +Z in rotationX and +X to +Y in
// rotationZ.
Matrix34 rotationY(double t) {
    const double c = std::cos(t), s = std::sin(t);
    return {{c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0}};
}

Matrix34 rotationX(double t) {
    const double c = std::cos(t), s = std::sin(t);
    return {{1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0}};
}

Matrix34 rotationZ(double t) {
    const double c = std::cos(t), s = std::sin(t);
    return {{c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0}};
}

Matrix34 scaling(Vec3 s) {
    return {{s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0}};
}

Matrix34 translation(Vec3 t) {
    return {{1, 0, 0, t.x, 0, 1, 0, t.y, 0, 0, 1, t.z}};
}

// Turns a onto b; both must have unit length, since their dot product is used as the cosine.
Matrix34 rotationBetween(Vec3 a, Vec3 b) {
    const double d = dot(a, b);
    if (d == 1.0) return Matrix34::identity();
    // Opposite vectors would divide by zero below and have no unique axis, so one perpendicular to
    // a is chosen, with a second try when a lies along Y.
    if (d + 1.0 == 0.0) {
        Vec3 axis = cross(a, Vec3{0, 1, 0});
        if (length(axis) == 0.0) axis = cross(a, Vec3{0, 0, 1});
        const Vec3 n = normalize(axis);
        // 2·n·nᵀ − I: a half turn about n.
        return {{2 * n.x * n.x - 1, 2 * n.x * n.y, 2 * n.x * n.z, 0, //
                 2 * n.y * n.x, 2 * n.y * n.y - 1, 2 * n.y * n.z, 0, //
                 2 * n.z * n.x, 2 * n.z * n.y, 2 * n.z * n.z - 1, 0}};
    }
    const Vec3 v = cross(a, b);
    const Vec3 u = v * (1.0 / (1.0 + d));
    // d·I + [v]× + v·uᵀ
    return {{d + v.x * u.x, v.y * u.x - v.z, v.y + v.z * u.x, 0, //
             v.z + v.y * u.x, d + v.y * u.y, u.z * v.y - v.x, 0, //
             v.z * u.x - v.y, v.x + v.y * u.z, d + v.z * u.z, 0}};
}

Matrix34 aimFrame(Vec3 z) {
    // Straight up or down, up × Z vanishes; normalize's fallback would make X = Y = Z = up and
    // flatten the instance to a line, so X stays on the frame's own X axis instead.
    const Vec3 side = cross(upVector, z);
    const Vec3 x = dot(side, side) > 0.0 ? normalize(side) : Vec3{1.0, 0.0, 0.0};
    // Normalised because z need not have unit length; z itself becomes the third column unchanged.
    const Vec3 y = normalize(cross(z, x));
    return Matrix34::fromColumns(x, y, z);
}

// Narrows to float, so a matrix read back by loadMatrix has only float precision.
void storeMatrix(const Matrix34& a, float out[12]) {
    for (int i = 0; i < 12; ++i)
        out[i] = static_cast<float>(a.m[i]);
}

Matrix34 loadMatrix(const float in[12]) {
    Matrix34 r;
    for (int i = 0; i < 12; ++i)
        r.m[i] = in[i];
    return r;
}

} // namespace varnix
