// 3x4 double matrices: transforms of items and instances, rotations and aiming frames, and the
// one inverse rule. Pure maths, standard library only.
//
// Matrices are row-major with the column-vector convention p' = M·(p, 1): element m[r * 4 + c] is
// row r, column c; columns 0 to 2 are the X, Y and Z axes (scale included), column 3 the
// position. A * B applies B first. Angles are radians; (heading, pitch, bank) is Ry·Rx·Rz.
#pragma once

#include "vecmath/sin_cos.h"
#include "vecmath/vec3.h"

#include <cmath>

namespace varnix {

struct Matrix34 {
    double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}; // the identity unless set

    static Matrix34 identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}; }
    // [x | y | z | t].
    static Matrix34 fromColumns(Vec3 x, Vec3 y, Vec3 z, Vec3 t = {}) {
        return {{x.x, y.x, z.x, t.x, x.y, y.y, z.y, t.y, x.z, y.z, z.z, t.z}};
    }
    Vec3 column(int c) const { return {m[c], m[4 + c], m[8 + c]}; }
    void setColumn(int c, Vec3 v) {
        m[c] = v.x;
        m[4 + c] = v.y;
        m[8 + c] = v.z;
    }
};

// A * B (B applied first).
Matrix34 operator*(const Matrix34& a, const Matrix34& b);
// The 3x3 part of M applied to a direction.
inline Vec3 applyLinear(const Matrix34& a, Vec3 v) {
    return {a.m[0] * v.x + a.m[1] * v.y + a.m[2] * v.z, a.m[4] * v.x + a.m[5] * v.y + a.m[6] * v.z,
            a.m[8] * v.x + a.m[9] * v.y + a.m[10] * v.z};
}
// M·(p, 1).
inline Vec3 applyPoint(const Matrix34& a, Vec3 p) {
    return applyLinear(a, p) + Vec3{a.m[3], a.m[7], a.m[11]};
}

// The factor the inverse rule multiplies the adjugate by when the determinant is exactly 0: it
// stands for "unbounded" and keeps a singular (e.g. zero-scale) instance's inverse finite.
inline constexpr double singularInverseFactor = 1e14;

// det(A) of the 3x3 part, expanded along the first row as the inverse rule expands it.
double determinantLinear(const Matrix34& a);

// Inverse of [A | t]: [adj(A)·s | −(adj(A)·t)·s] with s = 1/det(A), or s = 1e14 when det(A) is
// exactly 0.
Matrix34 inverse(const Matrix34& a);
// The 3x3 part of inverse(a) (translation 0), cheaper when only directions are mapped back.
Matrix34 inverseLinear(const Matrix34& a);

// Rotations about Y (heading), X (pitch) and Z (bank); zero translation.
Matrix34 rotationY(double t);
Matrix34 rotationX(double t);
Matrix34 rotationZ(double t);
// Ry(h)·Rx(p)·Rz(b), multiplied out.
inline Matrix34 rotationHpb(double h, double p, double b) {
    double ch, sh, cp, sp, cb, sb;
    sinCos(h, sh, ch);
    sinCos(p, sp, cp);
    sinCos(b, sb, cb);
    return {{ch * cb + sh * sp * sb, -ch * sb + sh * sp * cb, sh * cp, 0, //
             cp * sb, cp * cb, -sp, 0,                                    //
             -sh * cb + ch * sp * sb, sh * sb + ch * sp * cb, ch * cp, 0}};
}
// a = a·[L | 0]: only the 3x3 part of `l` is read, and a's translation stays.
inline void postMultiplyLinear(Matrix34& a, const Matrix34& l) {
    for (int row = 0; row < 3; ++row) {
        double* r = a.m + row * 4;
        const double r0 = r[0], r1 = r[1], r2 = r[2];
        r[0] = r0 * l.m[0] + r1 * l.m[4] + r2 * l.m[8];
        r[1] = r0 * l.m[1] + r1 * l.m[5] + r2 * l.m[9];
        r[2] = r0 * l.m[2] + r1 * l.m[6] + r2 * l.m[10];
    }
}
// diag(sx, sy, sz), zero translation.
Matrix34 scaling(Vec3 s);
// The translation by t.
Matrix34 translation(Vec3 t);

// The smallest rotation taking unit vector a to unit vector b (zero translation). Opposite
// vectors give a half turn about an axis perpendicular to a.
Matrix34 rotationBetween(Vec3 a, Vec3 b);

// [X | Y | Z] for a unit direction Z: X = normalize(up × Z), Y = normalize(Z × X), so that Z is
// the new Z axis and Y stays as close to up as possible. The frame every aiming rule turns to.
// When Z is straight up or down (up × Z is zero), X is (1, 0, 0), so the frame stays a rotation
// instead of collapsing onto the up axis.
Matrix34 aimFrame(Vec3 z);

// Conversion to and from the twelve floats of an instance node.
void storeMatrix(const Matrix34& a, float out[12]);
Matrix34 loadMatrix(const float in[12]);

} // namespace varnix
