#include "spatial/rtree_object_intersect.h"

#include "framework/host/lwsurf.h"
#include "framework/host/lwvparm.h"
#include "framework/host_services.h"
#include "framework/plugin_exception.h"
#include "spatial/affine.h"
#include "spatial/object_geometry.h"
#include "spatial/polygon_math.h"
#include "spatial/ray_query.h"
#include "vecmath/matrix34.h"

#include <cstring>

namespace varnix {

void initMicropolNeutral(LWMicropol& mp) {
    std::memset(static_cast<void*>(&mp), 0, sizeof mp);
    for (int i = 0; i < 3; ++i) {
        mp.oScl[i] = 1.0;
        mp.oXfrm[i * 4] = 1.0;
        mp.wXfrm[i * 4] = 1.0;
    }
    mp.cosine = 1.0;
}

void composeAffine(const float a[12], const float b[12], float out[12]) {
    double c[12];
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 4; ++col) {
            double s = col == 3 ? a[4 * r + 3] : 0.0;
            for (int k = 0; k < 3; ++k)
                s += static_cast<double>(a[4 * r + k]) * b[4 * k + col];
            c[4 * r + col] = s;
        }
    }
    for (int i = 0; i < 12; ++i)
        out[i] = static_cast<float>(c[i]);
}

void invert3x3(const double m[9], double out[9]) {
    Matrix34 a;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a.m[4 * r + c] = m[3 * r + c];
    const Matrix34 inverse = inverseLinear(a);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[3 * r + c] = inverse.m[4 * r + c];
}

// Most hits made for a query are never filled (misses, hits a nearer one replaces), so the
// micro-polygon is set up by the first fill, not here.
RTreeObjectIntersect::RTreeObjectIntersect() = default;

namespace {

// What the host's initMP sets (neutral values when it offers none).
void initMicropol(LWMicropol& mp) {
    const LWVParmFuncs* vparm = hostServices.vparmFuncs;
    if (vparm && vparm->initMP)
        vparm->initMP(&mp);
    else
        initMicropolNeutral(mp);
}

} // namespace

void RTreeObjectIntersect::toWorld(const InstanceNode& node) {
    const float* m = node.toWorld;
    double direction[3];
    applyVector(m, ray.direction, direction);
    normalizeOrUp(direction);
    double origin[3];
    applyPoint(m, ray.origin, origin);
    double t = unboundedDistance;
    if (ray.t != unboundedDistance) {
        const double far[3] = {ray.origin[0] + ray.direction[0] * ray.t,
                               ray.origin[1] + ray.direction[1] * ray.t,
                               ray.origin[2] + ray.direction[2] * ray.t};
        double farOut[3];
        applyPoint(m, far, farOut);
        const double d[3] = {farOut[0] - origin[0], farOut[1] - origin[1], farOut[2] - origin[2]};
        t = length3(d);
    }
    for (int a = 0; a < 3; ++a) {
        ray.origin[a] = origin[a];
        ray.direction[a] = direction[a];
    }
    ray.t = t;
    distance = t;

    if (!hasTransform) {
        transform = node;
        hasTransform = true;
        return;
    }
    InstanceNode composed;
    composeAffine(node.toWorld, transform.toWorld, composed.toWorld);
    composeAffine(transform.toLocal, node.toLocal, composed.toLocal);
    composed.random = node.random;
    transform = composed;
}

namespace {

// Normal n of the mesh's space into the hit's space: the transpose of the 3x3 part of toLocal,
// then normalised.
void normalOut(const RTreeObjectIntersect& hit, double n[3]) {
    if (hit.hasTransform) {
        const float* l = hit.transform.toLocal;
        const double in[3] = {n[0], n[1], n[2]};
        for (int c = 0; c < 3; ++c)
            n[c] = l[c] * in[0] + l[4 + c] * in[1] + l[8 + c] * in[2];
    }
    normalizeOrUp(n);
}

struct ScanSide {
    double x;
    int edge = 0; // index of the edge's end corner; edge 0 runs from the last corner to corner 0
    double s = 0.0;
};

double surfaceBump(LWSurfaceID surface) {
    const LWSurfaceFuncs* surfaces = hostServices.surfaceFuncs;
    if (!surface || !surfaces || !surfaces->getFlt) return 0.0;
    const double* bump = surfaces->getFlt(surface, SURF_BUMP);
    return bump ? *bump : 0.0;
}

// The four corners whose weights interpolate the polygon at a point: the two ends of the nearest
// edge crossed on either side of the point along the scan line of the projection plane.
struct ScanCorners {
    int corner[4] = {0, 0, 0, 0};
    double weight[4] = {0, 0, 0, 0};
};

// The scan line through `P` (the mesh's space) in the plane of the projection axes of `tag`.
ScanCorners scanCorners(const PolygonRecord& p, const double P[3], int tag) {
    const int count = p.vertexCount;
    const int u = axisTable[tag + 1], v = axisTable[tag + 2];
    ScanSide pos{unboundedDistance}, neg{-unboundedDistance};
    if (count > 0) {
        const float* prev = cornerPosition(p, count - 1);
        for (int i = 0; i < count; ++i) {
            const float* cur = cornerPosition(p, i);
            if ((cur[v] >= P[v]) != (prev[v] >= P[v])) {
                const double s = (P[v] - prev[v]) / (static_cast<double>(cur[v]) - prev[v]);
                const double x = prev[u] + (static_cast<double>(cur[u]) - prev[u]) * s - P[u];
                if (x >= 0.0) {
                    if (x < pos.x) pos = {x, i, s};
                } else if (x > neg.x) {
                    neg = {x, i, s};
                }
            }
            prev = cur;
        }
    }
    const double denom = neg.x - pos.x;
    const double w = denom == 0.0 ? 0.0 : neg.x / denom;
    const auto startOf = [count](int edge) { return edge == 0 ? count - 1 : edge - 1; };
    return {{startOf(neg.edge), neg.edge, startOf(pos.edge), pos.edge},
            {(1.0 - neg.s) * (1.0 - w), neg.s * (1.0 - w), (1.0 - pos.s) * w, pos.s * w}};
}

// The micro-polygon's object and world transforms and the object's scale: the object's own
// axes, composed with the instance's transform when the hit came out of one.
void fillTransforms(LWMicropol& mp, const ObjectGeometry* geometry, bool hasTransform,
                    const float toWorld[12]) {
    double objectToWorld[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            objectToWorld[3 * r + c] = geometry ? geometry->objectToWorld[r][c] : (r == c ? 1 : 0);
    if (!hasTransform) {
        for (int i = 0; i < 9; ++i) {
            mp.oXfrm[i] = objectToWorld[i];
            mp.wXfrm[i] = geometry ? geometry->worldToObject[i / 3][i % 3] : (i % 4 == 0 ? 1 : 0);
        }
        mp.oScl[0] = mp.oScl[1] = mp.oScl[2] = 1.0;
        return;
    }
    const float* m = toWorld;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            mp.oXfrm[3 * r + c] = m[4 * r] * objectToWorld[c] +
                                  m[4 * r + 1] * objectToWorld[3 + c] +
                                  m[4 * r + 2] * objectToWorld[6 + c];
    invert3x3(mp.oXfrm, mp.wXfrm);
    for (int c = 0; c < 3; ++c) {
        const double axis[3] = {mp.oXfrm[c], mp.oXfrm[3 + c], mp.oXfrm[6 + c]};
        mp.oScl[c] = length3(axis);
    }
}

// The corners for the host's vertex-map interpolation: point IDs, weights, world positions.
void fillCorners(LWMicropol& mp, const PolygonRecord& p, const ScanCorners& corners,
                 bool hasTransform, const float toWorld[12]) {
    if (p.vertexCount == 0) return;
    for (int k = 0; k < 4; ++k) {
        const PointRecord& point = *p.vertices[corners.corner[k]].point;
        mp.verts[k] = point.id;
        mp.weights[k] = static_cast<float>(corners.weight[k]);
        const double at[3] = {point.position[0], point.position[1], point.position[2]};
        double out[3] = {at[0], at[1], at[2]};
        if (hasTransform) applyPoint(toWorld, at, out);
        for (int a = 0; a < 3; ++a)
            mp.vertsWPos[k][a] = static_cast<float>(out[a]);
    }
}

} // namespace

void RTreeObjectIntersect::fillLWPMicroPolygon(const ShadingHostFunctions& host) {
    LWMicropol& mp = micropol;
    if (!filled) initMicropol(mp);
    if (host.illuminate) {
        mp.illuminate = host.illuminate;
        mp.rayTrace = host.rayTrace;
        mp.rayCast = host.rayCast;
        mp.rayShade = host.rayShade;
    }
    if (filled) return;
    if (!polygon) throw PluginException("RTreeObjectIntersect::fillLWPMicroPolygon: No polygon!");
    filled = true;
    const PolygonRecord& p = *polygon;
    const int count = p.vertexCount;

    // Hit position in the hit's space (W) and in the mesh's space (P).
    double W[3], P[3];
    for (int a = 0; a < 3; ++a)
        W[a] = ray.origin[a] + ray.direction[a] * ray.t;
    if (hasTransform)
        applyPoint(transform.toLocal, W, P);
    else
        P[0] = W[0], P[1] = W[1], P[2] = W[2];

    float face[3];
    faceNormal(p, face);

    const ScanCorners corners = scanCorners(p, P, polygonTag == nonPlanarTag ? 0 : polygonTag);

    // Position on the undeformed mesh and the smoothed normal, interpolated alike.
    double oPos[3] = {0, 0, 0}, smooth[3] = {0, 0, 0};
    if (count > 0) {
        for (int k = 0; k < 4; ++k) {
            const VertexRecord& vr = p.vertices[corners.corner[k]];
            for (int a = 0; a < 3; ++a) {
                oPos[a] += corners.weight[k] * vr.point->basePosition[a];
                smooth[a] += corners.weight[k] * vr.normal[a];
            }
        }
    }
    double gNorm[3] = {face[0], face[1], face[2]};
    normalOut(*this, gNorm);
    double wNorm[3] = {gNorm[0], gNorm[1], gNorm[2]};
    if (p.smoothed && count > 0) {
        normalizeOrUp(smooth);
        for (int a = 0; a < 3; ++a)
            wNorm[a] = smooth[a];
        normalOut(*this, wNorm);
    }
    if (!facingFront)
        for (int a = 0; a < 3; ++a)
            gNorm[a] = -gNorm[a], wNorm[a] = -wNorm[a];

    for (int a = 0; a < 3; ++a) {
        mp.oPos[a] = oPos[a];
        mp.wPos[a] = W[a];
        mp.gNorm[a] = gNorm[a];
        mp.wNorm[a] = wNorm[a];
        mp.ray[a] = ray.direction[a];
        mp.raySource[a] = ray.origin[a];
    }
    mp.bumpHeight = surfaceBump(p.surface);
    mp.rayLength = ray.t;
    mp.cosine =
        -(wNorm[0] * ray.direction[0] + wNorm[1] * ray.direction[1] + wNorm[2] * ray.direction[2]);
    // A smoothed normal can turn fully away from the viewer (cosine -1): the correction is
    // bounded there instead of dividing by zero.
    const double incidence = (mp.cosine + 1.0) * 0.5;
    mp.spotSize = spotSize / (incidence > 1e-6 ? incidence : 1e-6);

    fillTransforms(mp, geometry, hasTransform, transform.toWorld);
    mp.objID = geometry ? geometry->item : LWITEM_NULL;
    mp.srfID = p.surface;
    mp.polygon = p.id;

    fillCorners(mp, p, corners, hasTransform, transform.toWorld);
}

void RTreeObjectIntersect::fillTransformed(const ShadingHostFunctions& host,
                                           const InstanceNode& node) {
    const HitRay savedRay = ray;
    const double savedDistance = distance;
    const InstanceNode savedTransform = transform;
    const bool savedHasTransform = hasTransform;
    toWorld(node);
    fillLWPMicroPolygon(host);
    ray = savedRay;
    distance = savedDistance;
    transform = savedTransform;
    hasTransform = savedHasTransform;
}

void RTreeObjectIntersect::assignFrom(const RTreeObjectIntersect& s) {
    distance = s.distance;
    spotSize = s.spotSize;
    spotSlope = s.spotSlope;
    if (s.filled) micropol = s.micropol;
    filled = s.filled;
    ray = s.ray;
    geometry = s.geometry;
    polygon = s.polygon;
    facingFront = s.facingFront;
    polygonTag = s.polygonTag;
    transform = s.transform;
    hasTransform = s.hasTransform;
    path = s.path;
}

} // namespace varnix
