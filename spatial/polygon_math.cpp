#include "spatial/polygon_math.h"

namespace varnix {

namespace {

// Corners of one polygon projected on a plane, on the stack for the usual sizes.
class ProjectedCorners {
public:
    explicit ProjectedCorners(int count) {
        if (count > inlineCount) heap_.reset(new float[2 * static_cast<std::size_t>(count)]);
        data_ = heap_ ? heap_.get() : inline_;
    }
    float* data() { return data_; }

private:
    static constexpr int inlineCount = 16;
    float inline_[2 * inlineCount];
    std::unique_ptr<float[]> heap_;
    float* data_;
};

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

int polygonTest(const PolygonRecord& p, int tag, const double origin[3], const double direction[3],
                double farDistance, bool cull, double& t) {
    const int count = p.vertexCount;
    if (count < 3) return polygonMiss;

    // Plane through P0, P1 and Plast; the same orientation as the face normal.
    const float* p0 = cornerPosition(p, 0);
    const float* p1 = cornerPosition(p, 1);
    const float* pl = cornerPosition(p, count - 1);
    const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float e2[3] = {pl[0] - p0[0], pl[1] - p0[1], pl[2] - p0[2]};
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                        e1[0] * e2[1] - e1[1] * e2[0]};
    const double denom = n[0] * direction[0] + n[1] * direction[1] + n[2] * direction[2];
    if (denom == 0.0 || (cull && denom > 0.0)) return polygonMiss;
    const double hitT =
        ((p0[0] - origin[0]) * n[0] + (p0[1] - origin[1]) * n[1] + (p0[2] - origin[2]) * n[2]) /
        denom;
    if (!(hitT >= 0.0 && hitT <= farDistance)) return polygonMiss;

    bool inside;
    if (tag != nonPlanarTag) {
        const int u = axisTable[tag + 1], v = axisTable[tag + 2];
        const auto hu = static_cast<float>(origin[u] + hitT * direction[u]);
        const auto hv = static_cast<float>(origin[v] + hitT * direction[v]);
        inside = insideCrossing(
            count, [&](int i) { return cornerPosition(p, i)[u]; },
            [&](int i) { return cornerPosition(p, i)[v]; }, hu, hv);
    } else {
        // Project on the plane through the origin across the ray; the basis leans on +y. A ray
        // along the y axis (either way) takes U = +x, which keeps the basis from collapsing.
        double U[3] = {direction[2], 0.0, -direction[0]}; // (0, 1, 0) x D
        if (U[0] == 0.0 && U[2] == 0.0) U[0] = 1.0, U[1] = 0.0, U[2] = 0.0;
        normalizeOrUp(U);
        double V[3] = {U[1] * direction[2] - U[2] * direction[1],
                       U[2] * direction[0] - U[0] * direction[2],
                       U[0] * direction[1] - U[1] * direction[0]};
        normalizeOrUp(V);
        ProjectedCorners corners(count);
        float* uv = corners.data();
        for (int i = 0; i < count; ++i) {
            const float* q = cornerPosition(p, i);
            const double d[3] = {q[0] - origin[0], q[1] - origin[1], q[2] - origin[2]};
            uv[2 * i] = static_cast<float>(d[0] * U[0] + d[1] * U[1] + d[2] * U[2]);
            uv[2 * i + 1] = static_cast<float>(d[0] * V[0] + d[1] * V[1] + d[2] * V[2]);
        }
        inside = insideCrossing(
            count, [&](int i) { return uv[2 * i]; }, [&](int i) { return uv[2 * i + 1]; }, 0.0f,
            0.0f);
    }
    if (!inside) return polygonMiss;
    t = hitT;
    return denom < 0.0 ? polygonFront : polygonBack;
}

} // namespace varnix
