#include "refhost/scene/matrix34.h"

#include <cmath>

namespace refhost {

Matrix34 Matrix34::translation(Vec3 t) {
    Matrix34 r;
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

Matrix34 Matrix34::scaling(Vec3 s) {
    Matrix34 r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

Matrix34 Matrix34::rotationHpb(double heading, double pitch, double bank) {
    double ch = std::cos(heading), sh = std::sin(heading);
    double cp = std::cos(pitch), sp = std::sin(pitch);
    double cb = std::cos(bank), sb = std::sin(bank);
    Matrix34 ry, rx, rz;
    ry.m[0][0] = ch;
    ry.m[0][2] = sh;
    ry.m[2][0] = -sh;
    ry.m[2][2] = ch;
    rx.m[1][1] = cp;
    rx.m[1][2] = -sp;
    rx.m[2][1] = sp;
    rx.m[2][2] = cp;
    rz.m[0][0] = cb;
    rz.m[0][1] = -sb;
    rz.m[1][0] = sb;
    rz.m[1][1] = cb;
    return ry * rx * rz;
}

Vec3 Matrix34::transformPoint(Vec3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Vec3 Matrix34::transformVector(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Matrix34 operator*(const Matrix34& a, const Matrix34& b) {
    Matrix34 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
            if (j == 3) s += a.m[i][3];
            r.m[i][j] = s;
        }
    }
    return r;
}

} // namespace refhost
