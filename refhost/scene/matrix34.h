// 3x4 affine matrices in double precision: p' = M * (p, 1). Columns 0-2 are the X, Y and Z axes
// (scale included), column 3 the translation; A * B applies B first.
#pragma once

#include "refhost/motion/vec3.h"

namespace refhost {

struct Matrix34 {
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    static Matrix34 identity() { return {}; }
    static Matrix34 translation(Vec3 t);
    static Matrix34 scaling(Vec3 s);
    // Ry(heading) * Rx(pitch) * Rz(bank), angles in radians.
    static Matrix34 rotationHpb(double heading, double pitch, double bank);

    Vec3 column(int c) const { return {m[0][c], m[1][c], m[2][c]}; }
    Vec3 transformPoint(Vec3 p) const;
    Vec3 transformVector(Vec3 v) const;

    friend Matrix34 operator*(const Matrix34& a, const Matrix34& b);
};

} // namespace refhost
