// Polygon maths of the object geometry: face normals, the projection-axis and planarity tag, the
// 2D crossing test and the ray/polygon test. Pure maths over float corner positions; no host
// header. The test over corners side by side allocates nothing for planar polygons.
#pragma once

#include "spatial/object_records.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace varnix {

// Tag of a polygon that is not planar (tags 0, 1, 2 are the projection axis of a planar one).
inline constexpr int nonPlanarTag = 3;

// Result of polygonTest.
inline constexpr int polygonMiss = 0;
inline constexpr int polygonFront = 1; // the face normal points against the ray
inline constexpr int polygonBack = 2;

// The axes of the projection plane of tag a are axisTable[a + 1] and axisTable[a + 2]: tag 0 uses
// y and z, tag 1 z and x, tag 2 x and y.
inline constexpr int axisTable[5] = {0, 1, 2, 0, 1};

inline const float* cornerPosition(const PolygonRecord& p, int i) {
    return p.vertices[i].point->position;
}

// v / |v|; the zero vector becomes (0, 1, 0).
inline void normalizeOrUp(float v[3]) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0f) {
        v[0] = 0.0f, v[1] = 1.0f, v[2] = 0.0f;
        return;
    }
    v[0] /= len, v[1] /= len, v[2] /= len;
}
inline void normalizeOrUp(double v[3]) {
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0) {
        v[0] = 0.0, v[1] = 1.0, v[2] = 0.0;
        return;
    }
    v[0] /= len, v[1] /= len, v[2] /= len;
}

// Unit face normal of corners P0 .. Plast: normalize((Plast - P1) x (P0 - P1)) in float; fewer
// than three corners or a zero cross product give (0, 1, 0). Uses current positions.
inline void faceNormal(const PolygonRecord& p, float n[3]) {
    if (p.vertexCount < 3) {
        n[0] = 0.0f, n[1] = 1.0f, n[2] = 0.0f;
        return;
    }
    const float* p0 = cornerPosition(p, 0);
    const float* p1 = cornerPosition(p, 1);
    const float* pl = cornerPosition(p, p.vertexCount - 1);
    const float a[3] = {pl[0] - p1[0], pl[1] - p1[1], pl[2] - p1[2]};
    const float b[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
    normalizeOrUp(n);
}

// The projection axis of a planar polygon with unit normal n: the axis of the largest |n|
// component; ties prefer y over x, and x or y over z.
inline int projectionAxis(const float n[3]) {
    int a = std::fabs(n[1]) >= std::fabs(n[0]) ? 1 : 0;
    if (std::fabs(n[a]) < std::fabs(n[2])) a = 2;
    return a;
}

// Triangles (and smaller) are planar; a larger polygon is planar when the root mean square of the
// dot products of n with the unit vectors from the corners' mean to each corner is below 1e-5.
bool isPlanar(const PolygonRecord& p, const float n[3]);

// 0, 1 or 2 (projection axis) for a planar polygon, nonPlanarTag otherwise.
inline int polygonTag(const PolygonRecord& p) {
    float n[3];
    faceNormal(p, n);
    return isPlanar(p, n) ? projectionAxis(n) : nonPlanarTag;
}

// Crossing-count test of point (hu, hv) against the polygon with corners (u[i], v[i]). A point at
// exactly a corner's v counts as below it.
template <class U, class V>
inline bool insideCrossing(int count, const U& u, const V& v, float hu, float hv) {
    float pu = u(count - 1), pv = v(count - 1);
    bool above = pv > hv;
    bool inside = false;
    for (int i = 0; i < count; ++i) {
        const float cu = u(i), cv = v(i);
        const bool now = cv > hv;
        // Whether an edge crosses is close to a coin toss for the polygons a ray reaches, so the
        // side test runs for every edge and only its answer depends on the crossing (the test has
        // no effect of its own; a branch here mostly mispredicts).
        const bool left = (cv - pv < 0.0f) == ((cu - pu) * (hv - pv) < (hu - pu) * (cv - pv));
        inside ^= (now != above) & left;
        pu = cu, pv = cv, above = now;
    }
    return inside;
}

// The plane normal the ray/polygon test uses, from corners P0, P1 and Plast: (P1 - P0) x (Plast -
// P0) in float, not normalised (the orientation of the face normal).
inline void planeNormal(const float* p0, const float* p1, const float* pl, float n[3]) {
    const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float e2[3] = {pl[0] - p0[0], pl[1] - p0[1], pl[2] - p0[2]};
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
}

// The ray/polygon test over corners stored side by side: `count` >= 3 corner positions at `xyz`
// (x, y, z each) and `n`, their planeNormal. Other inputs and the result as for polygonTest,
// which runs this same arithmetic.
int polygonTestCorners(int count, const float* xyz, const float n[3], int tag,
                       const double origin[3], const double direction[3], double farDistance,
                       bool cull, double& t);

// Ray/polygon test. Inputs: the polygon with its tag, origin O, unit direction D, far distance F
// and whether back sides are culled. Returns polygonMiss, polygonFront or polygonBack and sets `t`
// (0 <= t <= F) on a hit. Rays parallel to the plane never hit. Copies the corners first (to the
// heap beyond 16 of them); a polygon tree tests its copies in place (polygonTestCorners).
int polygonTest(const PolygonRecord& p, int tag, const double origin[3], const double direction[3],
                double farDistance, bool cull, double& t);

} // namespace varnix
