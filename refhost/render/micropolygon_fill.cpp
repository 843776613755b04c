#include "refhost/render/micropolygon_fill.h"

#include <cmath>
#include <cstring>

#include "refhost/scene/host_handles.h"
#include "refhost/shading/shading_math.h"

namespace refhost::render {

namespace {

double axis(const FloatVec& p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; }
double axis(const Vec3& p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; }
Vec3 toVec(FloatVec v) { return {v.x, v.y, v.z}; }
Vec3 toVec(const MeshPoint& p) { return {p.x, p.y, p.z}; }
Vec3 lerp(Vec3 a, Vec3 b, double s) { return a + (b - a) * s; }

struct Crossing {
    double x;
    std::size_t edge = 0; // index of the edge's end corner
    double s = 0.0;
    bool found = false;
};

void copyMatrix(const Matrix34& m, double out[9]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[3 * r + c] = m.m[4 * r + c];
}

} // namespace

void fillMicropolygon(const HostGeometry& geometry, const GeometryHit& hit, Vec3 origin,
                      Vec3 direction, double spotSize, LWMicropol& mp) {
    std::memset(&mp, 0, sizeof mp);
    const HostObject& o = geometry.objects()[static_cast<std::size_t>(hit.object)];
    const MeshPolygon& poly = o.mesh->polygons[hit.polygon];
    const auto& v = poly.vertices;
    const std::size_t n = v.size();
    const Vec3 w = origin + direction * hit.distance;

    // Scan line through the hit.
    static constexpr int kAxes[5] = {0, 1, 2, 0, 1};
    const int tag = o.tags[hit.polygon] == 3 ? 0 : o.tags[hit.polygon];
    const int ua = kAxes[tag + 1], va = kAxes[tag + 2];
    Crossing pos{1e14}, neg{-1e14};
    std::size_t prev = n - 1;
    for (std::size_t cur = 0; cur < n; ++cur) {
        const FloatVec& a = o.worldPoints[v[prev]];
        const FloatVec& b = o.worldPoints[v[cur]];
        if ((axis(b, va) >= axis(w, va)) != (axis(a, va) >= axis(w, va))) {
            const double s = (axis(w, va) - axis(a, va)) / (axis(b, va) - axis(a, va));
            const double x = axis(a, ua) + (axis(b, ua) - axis(a, ua)) * s - axis(w, ua);
            if (x >= 0.0 && x < pos.x) pos = {x, cur, s, true};
            if (x < 0.0 && x > neg.x) neg = {x, cur, s, true};
        }
        prev = cur;
    }
    auto fallback = [&](Crossing& c) {
        if (!c.found) c = {c.x, 0, 0.0, true}; // the edge from the last corner: the last corner
    };
    fallback(pos);
    fallback(neg);
    const double denom = neg.x - pos.x;
    const double t = denom != 0.0 ? neg.x / denom : 0.0;
    const std::size_t negA = (neg.edge + n - 1) % n, posA = (pos.edge + n - 1) % n;

    auto rest = [&](std::size_t corner) { return toVec(o.mesh->points[v[corner]]); };
    const Vec3 oPos = lerp(lerp(rest(negA), rest(neg.edge), neg.s),
                           lerp(rest(posA), rest(pos.edge), pos.s), t);
    Vec3 gNorm = toVec(o.faceNormals[hit.polygon]);
    Vec3 wNorm = gNorm;
    if (o.surfaces[hit.polygon]->scalar(surface_channel::kSmoothingAngle, geometry.time()) != 0.0) {
        auto normal = [&](std::size_t corner) {
            return toVec(o.cornerNormals[o.cornerStart[hit.polygon] + corner]);
        };
        wNorm = normalize(lerp(lerp(normal(negA), normal(neg.edge), neg.s),
                               lerp(normal(posA), normal(pos.edge), pos.s), t));
    }
    if (!hit.frontFacing) {
        gNorm = -gNorm;
        wNorm = -wNorm;
    }

    shading::store(oPos, mp.oPos);
    shading::store(w, mp.wPos);
    shading::store(gNorm, mp.gNorm);
    shading::store(wNorm, mp.wNorm);
    shading::store(direction, mp.ray);
    shading::store(origin, mp.raySource);
    mp.rayLength = hit.distance;
    mp.cosine = -dot(wNorm, direction);
    mp.spotSize = spotSize / ((mp.cosine + 1.0) * 0.5);
    mp.bumpHeight = o.surfaces[hit.polygon]->scalar(surface_channel::kBump, geometry.time());
    copyMatrix(o.objectToWorld, mp.oXfrm);
    copyMatrix(o.worldToObject, mp.wXfrm);
    for (int a = 0; a < 3; ++a)
        mp.oScl[a] = length(o.objectToWorld.column(a));
    mp.objID = toItemHandle(o.item->id);
    mp.srfID = reinterpret_cast<LWSurfaceID>(const_cast<Surface*>(o.surfaces[hit.polygon]));
    mp.polygon = toElementHandle<LWPolID>(hit.polygon);
    const std::size_t corners[4] = {negA, neg.edge, posA, pos.edge};
    const double weights[4] = {(1.0 - neg.s) * (1.0 - t), neg.s * (1.0 - t), (1.0 - pos.s) * t,
                               pos.s * t};
    for (int k = 0; k < 4; ++k) {
        const std::uint32_t point = v[corners[k]];
        mp.verts[k] = toElementHandle<LWPntID>(point);
        mp.weights[k] = static_cast<float>(weights[k]);
        mp.vertsWPos[k][0] = o.worldPoints[point].x;
        mp.vertsWPos[k][1] = o.worldPoints[point].y;
        mp.vertsWPos[k][2] = o.worldPoints[point].z;
    }
}

} // namespace refhost::render
