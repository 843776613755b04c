#include "refhost/textures/channel_texture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "refhost/scene/four_cc.h"
#include "refhost/scene/host_handles.h"
#include "refhost/textures/texture_sampling.h"

namespace refhost {

namespace {

using Vec = std::array<double, 3>;

constexpr double kMinStep = 1e-4; // metres: the smallest gradient step
constexpr double kMinSize = 1e-12;

Vec mul(const std::array<double, 9>& m, const Vec& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

std::array<double, 9> mul(const std::array<double, 9>& a, const std::array<double, 9>& b) {
    std::array<double, 9> r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[static_cast<std::size_t>(i * 3 + j)] +=
                    a[static_cast<std::size_t>(i * 3 + k)] * b[static_cast<std::size_t>(k * 3 + j)];
    return r;
}

Vec toVec(const double* d) {
    return {d[0], d[1], d[2]};
}

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec unit(const Vec& v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return l > 0.0 ? Vec{v[0] / l, v[1] / l, v[2] / l} : Vec{0.0, 0.0, 0.0};
}

// The width, in pixels of the full-size image, of the spot at `mp` once projected into the
// image: two spot-long steps across the surface (perpendicular to its geometric normal), taken
// from world space into the layer's space, projected like the point `s` itself, the larger of
// their extents in u and v. A step that crosses a wrapping seam is measured the short way round.
double footprintPixels(const PreparedLayer& p, const LWMicropol& mp, const Vec& s,
                       const ImageCoordinates& at, const Vec& textureNormal) {
    const TextureLayer& layer = p.layer;
    const Vec n = unit(toVec(mp.gNorm));
    const Vec helper = std::fabs(n[0]) < 0.9 ? Vec{1.0, 0.0, 0.0} : Vec{0.0, 1.0, 0.0};
    const Vec t1 = unit(cross(n, helper));
    const Vec t2 = cross(n, t1);
    const double w = p.image->width(), h = p.image->height();
    double widest = 0.0;
    for (const Vec& t : {t1, t2}) {
        const Vec world{t[0] * mp.spotSize, t[1] * mp.spotSize, t[2] * mp.spotSize};
        const Vec local =
            layer.mapping.worldCoordinates ? world : mul(std::to_array(mp.wXfrm), world);
        const Vec q = mul(p.toTexture, local);
        const Vec step{s[0] + q[0] / layer.mapping.size[0], s[1] + q[1] / layer.mapping.size[1],
                       s[2] + q[2] / layer.mapping.size[2]};
        const ImageCoordinates there = projectPoint(layer, step, textureNormal);
        double du = std::fabs(there.u - at.u), dv = std::fabs(there.v - at.v);
        if (layer.projection == TextureProjection::Cylindrical ||
            layer.projection == TextureProjection::Spherical)
            du = std::min(du, std::fabs(layer.wrapWidth) - du);
        widest = std::max({widest, du * w, dv * h});
    }
    return std::isfinite(widest) ? widest : 0.0;
}

double luminance(const Vec& c) {
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

// The fraction of opacity left at offset `d` from the centre.
double falloffFactor(const TextureMapping& m, const Vec& d) {
    const Vec f = m.falloff;
    if (f[0] == 0.0 && f[1] == 0.0 && f[2] == 0.0) return 1.0;
    const Vec a{std::fabs(d[0]) * f[0], std::fabs(d[1]) * f[1], std::fabs(d[2]) * f[2]};
    double lost = 0.0;
    switch (m.falloffType) {
    case TextureFalloff::Cubic:
        lost = std::max({a[0], a[1], a[2]});
        break;
    case TextureFalloff::Spherical:
        lost = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        break;
    case TextureFalloff::LinearX:
        lost = a[0];
        break;
    case TextureFalloff::LinearY:
        lost = a[1];
        break;
    case TextureFalloff::LinearZ:
        lost = a[2];
        break;
    }
    return std::clamp(1.0 - lost, 0.0, 1.0);
}

double blendOne(TextureBlend mode, double v, double t, double a) {
    switch (mode) {
    case TextureBlend::Additive:
        return v + t * a;
    case TextureBlend::Subtractive:
        return v - t * a;
    case TextureBlend::Multiply:
        return v + (v * t - v) * a;
    case TextureBlend::Difference:
        return v + (std::fabs(v - t) - v) * a;
    case TextureBlend::Divide:
        return t == 0.0 ? v : v + (v / t - v) * a;
    default:
        return v + (t - v) * a;
    }
}

} // namespace

PreparedLayer prepareLayer(TextureLayer layer, const TextureImage* image) {
    PreparedLayer p;
    const Vec r = layer.mapping.rotation;
    const double ch = std::cos(r[0]), sh = std::sin(r[0]);
    const double cp = std::cos(r[1]), sp = std::sin(r[1]);
    const double cb = std::cos(r[2]), sb = std::sin(r[2]);
    const std::array<double, 9> ry{ch, 0, sh, 0, 1, 0, -sh, 0, ch};
    const std::array<double, 9> rx{1, 0, 0, 0, cp, -sp, 0, sp, cp};
    const std::array<double, 9> rz{cb, -sb, 0, sb, cb, 0, 0, 0, 1};
    const std::array<double, 9> rot = mul(mul(ry, rx), rz);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            p.toTexture[static_cast<std::size_t>(i * 3 + j)] =
                rot[static_cast<std::size_t>(j * 3 + i)];
    if (layer.kind == TextureLayer::Kind::Procedural)
        p.procedure = ProceduralTexture(layer.procedure, layer.procedureData);
    if (layer.kind == TextureLayer::Kind::Image && layer.antialias && image)
        p.mips = std::make_shared<const MipChain>(*image);
    p.image = image;
    p.layer = std::move(layer);
    return p;
}

ChannelTexture::ChannelTexture(std::string channel, bool color, std::vector<PreparedLayer> layers,
                               std::map<ItemId, UvMesh> meshes)
    : channel_(std::move(channel)), color_(color), layers_(std::move(layers)),
      meshes_(std::move(meshes)) {}

bool ChannelTexture::uvAt(const TextureLayer& layer, const LWMicropol& mp, double& u, double& v,
                          std::array<double, 2>* perMetre) const {
    auto it = meshes_.find(fromItemHandle(mp.objID));
    if (it == meshes_.end() || !it->second.mesh) return false;
    const MeshLayer& mesh = *it->second.mesh;
    const VertexMap* map = mesh.findVertexMap(vmap_type::kUv, layer.uvMap);
    if (!map) return false;
    std::size_t polygon = 0;
    const bool hasPolygon = fromElementHandle(mp.polygon, mesh.polygons.size(), polygon);
    double su = 0.0, sv = 0.0, sw = 0.0;
    std::array<std::array<double, 2>, 4> cornerUv{};
    std::array<bool, 4> known{};
    for (int i = 0; i < 4; ++i) {
        std::size_t point = 0;
        if (!fromElementHandle(mp.verts[i], mesh.points.size(), point)) continue;
        const auto pt = static_cast<std::uint32_t>(point);
        const std::vector<float>* value =
            hasPolygon ? map->value(pt, static_cast<std::uint32_t>(polygon)) : map->value(pt);
        if (!value || value->size() < 2) continue;
        const auto k = static_cast<std::size_t>(i);
        cornerUv[k] = {(*value)[0], (*value)[1]};
        known[k] = true;
        const double w = mp.weights[i];
        su += w * (*value)[0];
        sv += w * (*value)[1];
        sw += w;
    }
    if (sw <= 0.0) return false;
    u = su / sw;
    v = 1.0 - sv / sw;
    if (perMetre) {
        // How fast u and v change across the surface: the steepest rate along any two corners.
        *perMetre = {0.0, 0.0};
        for (std::size_t a = 0; a < 4; ++a)
            for (std::size_t b = a + 1; b < 4; ++b) {
                if (!known[a] || !known[b]) continue;
                double d2 = 0.0;
                for (std::size_t c = 0; c < 3; ++c) {
                    const double d = double(mp.vertsWPos[a][c]) - double(mp.vertsWPos[b][c]);
                    d2 += d * d;
                }
                if (!(d2 > 0.0)) continue;
                const double d = std::sqrt(d2);
                (*perMetre)[0] =
                    std::max((*perMetre)[0], std::fabs(cornerUv[a][0] - cornerUv[b][0]) / d);
                (*perMetre)[1] =
                    std::max((*perMetre)[1], std::fabs(cornerUv[a][1] - cornerUv[b][1]) / d);
            }
    }
    return true;
}

bool ChannelTexture::layerValue(const PreparedLayer& p, const LWMicropol& mp, Vec& t,
                                double& alpha) const {
    const TextureLayer& layer = p.layer;
    if (!layer.enabled) return false;
    const TextureMapping& m = layer.mapping;
    for (double s : m.size)
        if (!(std::fabs(s) > kMinSize)) return false;

    const Vec pos = toVec(m.worldCoordinates ? mp.wPos : mp.oPos);
    const Vec d{pos[0] - m.center[0], pos[1] - m.center[1], pos[2] - m.center[2]};
    const Vec q = mul(p.toTexture, d);
    const Vec s{q[0] / m.size[0], q[1] / m.size[1], q[2] / m.size[2]};
    double a = std::clamp(layer.opacity, 0.0, 1.0) * falloffFactor(m, d);

    if (layer.kind == TextureLayer::Kind::Image) {
        if (!p.image) return false;
        ImageCoordinates uv;
        double footprint = 0.0; // in image pixels; 0: a point
        if (layer.projection == TextureProjection::UV) {
            std::array<double, 2> perMetre{};
            if (!uvAt(layer, mp, uv.u, uv.v, p.mips ? &perMetre : nullptr)) return false;
            if (p.mips && mp.spotSize > 0.0)
                footprint =
                    mp.spotSize *
                    std::max(perMetre[0] * p.image->width(), perMetre[1] * p.image->height()) *
                    std::max(layer.antialiasStrength, 0.0);
        } else {
            // Normals of object coordinates: world normal through the world-to-object matrix.
            const Vec gn = toVec(mp.gNorm);
            const Vec n = m.worldCoordinates ? gn : mul(std::to_array(mp.wXfrm), gn);
            uv = projectPoint(layer, s, mul(p.toTexture, n));
            if (p.mips && mp.spotSize > 0.0)
                footprint = footprintPixels(p, mp, s, uv, mul(p.toTexture, n)) *
                            std::max(layer.antialiasStrength, 0.0);
        }
        auto px = p.mips ? sampleImageFiltered(*p.mips, uv, footprint, layer.wrapU, layer.wrapV,
                                               layer.pixelBlending)
                         : sampleImage(*p.image, uv, layer.wrapU, layer.wrapV, layer.pixelBlending);
        if (!px) return false;
        Vec c{(*px)[0], (*px)[1], (*px)[2]};
        if (!color_) c[0] = c[1] = c[2] = luminance(c);
        if (layer.invert)
            for (double& x : c)
                x = 1.0 - x;
        t = c;
        a *= std::clamp((*px)[3], 0.0, 1.0);
    } else if (layer.kind == TextureLayer::Kind::Procedural) {
        if (p.procedure.kind() == ProceduralTexture::Kind::None) return false;
        double mask = p.procedure.mask(s);
        if (layer.invert) mask = 1.0 - mask;
        t = layer.value;
        a *= mask;
    } else {
        return false;
    }
    alpha = std::clamp(a, 0.0, 1.0);
    return true;
}

double ChannelTexture::evaluate(const LWMicropol& mp, double* value) const {
    const int n = color_ ? 3 : 1;
    double keep = 1.0; // product of (1 - alpha)
    for (const PreparedLayer& p : layers_) {
        Vec t{};
        double a = 0.0;
        if (!layerValue(p, mp, t, a) || a <= 0.0) continue;
        keep *= 1.0 - a;
        if (!value) continue;
        for (int i = 0; i < n; ++i)
            value[i] = blendOne(p.layer.blend, value[i], t[static_cast<std::size_t>(i)], a);
    }
    return std::clamp(1.0 - keep, 0.0, 1.0);
}

double ChannelTexture::scalarAt(const LWMicropol& mp) const {
    double v[3] = {mp.txVal, mp.txVal, mp.txVal};
    evaluate(mp, v);
    return color_ ? luminance({v[0], v[1], v[2]}) : v[0];
}

void ChannelTexture::gradient(const LWMicropol& mp, double grad[3]) const {
    const double h = std::max(0.5 * mp.spotSize, kMinStep);
    LWMicropol probe = mp;
    for (int axis = 0; axis < 3; ++axis) {
        double f[2];
        for (int side = 0; side < 2; ++side) {
            Vec dw{0.0, 0.0, 0.0};
            dw[static_cast<std::size_t>(axis)] = side ? h : -h;
            const Vec dob = mul(std::to_array(mp.wXfrm), dw);
            for (int i = 0; i < 3; ++i) {
                probe.wPos[i] = mp.wPos[i] + dw[static_cast<std::size_t>(i)];
                probe.oPos[i] = mp.oPos[i] + dob[static_cast<std::size_t>(i)];
            }
            f[side] = scalarAt(probe);
        }
        const double g = (f[1] - f[0]) / (2.0 * h);
        grad[axis] = std::isfinite(g) ? g : 0.0;
    }
}

} // namespace refhost
