#include "spatial/polygon_math.h"

namespace varnix {

namespace {

// Floats of one polygon on the stack for the usual corner counts.
class CornerFloats {
public:
    explicit CornerFloats(std::size_t count) {
        if (count > inlineCount) heap_.reset(new float[count]);
        data_ = heap_ ? heap_.get() : inline_;
    }
    float* data() { return data_; }

private:
    static constexpr std::size_t inlineCount = 48;
    float inline_[inlineCount];
    std::unique_ptr<float[]> heap_;
    float* data_;
};

// The crossing test of a non-planar polygon: the corners projected on the plane through the
// origin across the ray, against the point (0, 0). Kept out of line so that the planar test, the
// usual one, needs no room for the projection.
[[gnu::noinline]] bool insideAcrossRay(int count, const float* xyz, const double origin[3],
                                       const double direction[3]) {
    // The basis leans on +y. A ray along the y axis (either way) takes U = +x, which keeps the
    // basis from collapsing.
    double U[3] = {direction[2], 0.0, -direction[0]}; // (0, 1, 0) x D
    if (U[0] == 0.0 && U[2] == 0.0) U[0] = 1.0, U[1] = 0.0, U[2] = 0.0;
    normalizeOrUp(U);
    double V[3] = {U[1] * direction[2] - U[2] * direction[1],
                   U[2] * direction[0] - U[0] * direction[2],
                   U[0] * direction[1] - U[1] * direction[0]};
    normalizeOrUp(V);
    CornerFloats corners(2 * static_cast<std::size_t>(count));
    float* uv = corners.data();
    for (int i = 0; i < count; ++i) {
        const float* q = xyz + 3 * i;
        const double d[3] = {q[0] - origin[0], q[1] - origin[1], q[2] - origin[2]};
        uv[2 * i] = static_cast<float>(d[0] * U[0] + d[1] * U[1] + d[2] * U[2]);
        uv[2 * i + 1] = static_cast<float>(d[0] * V[0] + d[1] * V[1] + d[2] * V[2]);
    }
    return insideCrossing(
        count, [&](int i) { return uv[2 * i]; }, [&](int i) { return uv[2 * i + 1]; }, 0.0f, 0.0f);
}

} // namespace

bool isPlanar(const PolygonRecord& p, const float n[3]) {
    const int count = p.vertexCount;
    if (count <= 3) return true;
    float c[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i)
        for (int a = 0; a < 3; ++a)
            c[a] += cornerPosition(p, i)[a];
    for (int a = 0; a < 3; ++a)
        c[a] /= static_cast<float>(count);
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float* q = cornerPosition(p, i);
        float d[3] = {q[0] - c[0], q[1] - c[1], q[2] - c[2]};
        normalizeOrUp(d);
        const float dot = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
        sum += dot * dot;
    }
    return std::sqrt(sum / static_cast<float>(count)) < 1e-5f;
}

int polygonTestCorners(int count, const float* xyz, const float n[3], int tag,
                       const double origin[3], const double direction[3], double farDistance,
                       bool cull, double& t) {
    const double denom = n[0] * direction[0] + n[1] * direction[1] + n[2] * direction[2];
    if (denom == 0.0 || (cull && denom > 0.0)) return polygonMiss;
    const double hitT =
        ((xyz[0] - origin[0]) * n[0] + (xyz[1] - origin[1]) * n[1] + (xyz[2] - origin[2]) * n[2]) /
        denom;
    if (!(hitT >= 0.0 && hitT <= farDistance)) return polygonMiss;

    bool inside;
    if (tag != nonPlanarTag) {
        const int u = axisTable[tag + 1], v = axisTable[tag + 2];
        const auto hu = static_cast<float>(origin[u] + hitT * direction[u]);
        const auto hv = static_cast<float>(origin[v] + hitT * direction[v]);
        inside = insideCrossing(
            count, [&](int i) { return xyz[3 * i + u]; }, [&](int i) { return xyz[3 * i + v]; }, hu,
            hv);
    } else {
        inside = insideAcrossRay(count, xyz, origin, direction);
    }
    if (!inside) return polygonMiss;
    t = hitT;
    return denom < 0.0 ? polygonFront : polygonBack;
}

int polygonTest(const PolygonRecord& p, int tag, const double origin[3], const double direction[3],
                double farDistance, bool cull, double& t) {
    const int count = p.vertexCount;
    if (count < 3) return polygonMiss;
    CornerFloats corners(3 * static_cast<std::size_t>(count));
    float* xyz = corners.data();
    for (int i = 0; i < count; ++i)
        for (int a = 0; a < 3; ++a)
            xyz[3 * i + a] = cornerPosition(p, i)[a];
    float n[3];
    planeNormal(xyz, xyz + 3, xyz + 3 * (count - 1), n);
    return polygonTestCorners(count, xyz, n, tag, origin, direction, farDistance, cull, t);
}

} // namespace varnix
