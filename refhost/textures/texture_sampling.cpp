#include "refhost/textures/texture_sampling.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace refhost {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

ImageCoordinates planar(int axis, const std::array<double, 3>& p) {
    switch (axis) {
    case 0:
        return {p[2] + 0.5, 0.5 - p[1]};
    case 1:
        return {p[0] + 0.5, 0.5 + p[2]};
    default:
        return {p[0] + 0.5, 0.5 - p[1]};
    }
}

int dominantAxis(const std::array<double, 3>& n) {
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    if (ax >= ay && ax >= az) return 0;
    return ay >= az ? 1 : 2;
}

bool outside01(double t) {
    return !(t >= 0.0 && t < 1.0);
}

} // namespace

ImageCoordinates projectPoint(const TextureLayer& layer, const std::array<double, 3>& p,
                              const std::array<double, 3>& normal) {
    const int a = layer.axis < 0 || layer.axis > 2 ? 2 : layer.axis;
    switch (layer.projection) {
    case TextureProjection::Cylindrical:
    case TextureProjection::Spherical: {
        const double along = p[static_cast<std::size_t>(a)];
        const double b = p[static_cast<std::size_t>((a + 1) % 3)];
        const double c = p[static_cast<std::size_t>((a + 2) % 3)];
        const double u = (std::atan2(c, b) / kTwoPi + 0.5) * layer.wrapWidth;
        if (layer.projection == TextureProjection::Cylindrical) return {u, 0.5 - along};
        const double r = std::sqrt(along * along + b * b + c * c);
        if (r <= 0.0) return {0.5, 0.5};
        const double lat = std::asin(std::clamp(along / r, -1.0, 1.0));
        return {u, (0.5 - lat / std::numbers::pi) * layer.wrapHeight};
    }
    case TextureProjection::Cubic:
        return planar(dominantAxis(normal), p);
    default:
        return planar(a, p);
    }
}

int wrapIndex(int i, int n, TextureWrap mode) {
    if (n <= 0) return 0;
    switch (mode) {
    case TextureWrap::Repeat: {
        const int m = i % n;
        return m < 0 ? m + n : m;
    }
    case TextureWrap::Mirror: {
        const int period = 2 * n;
        int m = i % period;
        if (m < 0) m += period;
        return m < n ? m : period - 1 - m;
    }
    default:
        return i < 0 ? 0 : (i >= n ? n - 1 : i);
    }
}

namespace {

// Coordinates a filtered lookup can use, or nothing: a Reset direction outside 0..1, or no
// image. Far-away coordinates would overflow the pixel index; a whole number of periods changes
// nothing for Repeat and Mirror, and clamping directions stay clamped.
std::optional<ImageCoordinates> usable(ImageCoordinates uv, int w, int h, TextureWrap wrapU,
                                       TextureWrap wrapV) {
    if (w <= 0 || h <= 0 || !std::isfinite(uv.u) || !std::isfinite(uv.v)) return std::nullopt;
    if (wrapU == TextureWrap::Reset && outside01(uv.u)) return std::nullopt;
    if (wrapV == TextureWrap::Reset && outside01(uv.v)) return std::nullopt;
    const double limit = 1e6;
    if (std::fabs(uv.u) > limit) uv.u = std::fmod(uv.u, 2.0);
    if (std::fabs(uv.v) > limit) uv.v = std::fmod(uv.v, 2.0);
    return uv;
}

// One w x h level at `uv`: bilinear between the four pixels around the point (pixel centres at
// (i + 0.5) / n), or the nearest pixel; `pixel(x, y)` reads the level inside its bounds.
template <class Pixel>
std::array<double, 4> lookup(int w, int h, const Pixel& pixel, ImageCoordinates uv,
                             TextureWrap wrapU, TextureWrap wrapV, bool bilinear) {
    const double x = uv.u * w - 0.5, y = uv.v * h - 0.5;
    if (!bilinear) {
        const int ix = wrapIndex(static_cast<int>(std::floor(x + 0.5)), w, wrapU);
        const int iy = wrapIndex(static_cast<int>(std::floor(y + 0.5)), h, wrapV);
        const std::array<float, 4> p = pixel(ix, iy);
        return std::array<double, 4>{p[0], p[1], p[2], p[3]};
    }
    const double fx = std::floor(x), fy = std::floor(y);
    const double tx = x - fx, ty = y - fy;
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const int xs[2] = {wrapIndex(x0, w, wrapU), wrapIndex(x0 + 1, w, wrapU)};
    const int ys[2] = {wrapIndex(y0, h, wrapV), wrapIndex(y0 + 1, h, wrapV)};
    const double wx[2] = {1.0 - tx, tx}, wy[2] = {1.0 - ty, ty};
    std::array<double, 4> sum{};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const std::array<float, 4> p = pixel(xs[i], ys[j]);
            const double wgt = wx[i] * wy[j];
            for (int c = 0; c < 4; ++c)
                sum[static_cast<std::size_t>(c)] += wgt * p[static_cast<std::size_t>(c)];
        }
    return sum;
}

} // namespace

std::optional<std::array<double, 4>> sampleImage(const TextureImage& image, ImageCoordinates uv,
                                                 TextureWrap wrapU, TextureWrap wrapV,
                                                 bool bilinear) {
    const int w = image.width(), h = image.height();
    const std::optional<ImageCoordinates> at = usable(uv, w, h, wrapU, wrapV);
    if (!at) return std::nullopt;
    const auto pixel = [&](int x, int y) { return image.pixel(x, y); };
    return lookup(w, h, pixel, *at, wrapU, wrapV, bilinear);
}

std::optional<std::array<double, 4>> sampleImageFiltered(const MipChain& mips, ImageCoordinates uv,
                                                         double footprint, TextureWrap wrapU,
                                                         TextureWrap wrapV, bool bilinear) {
    const std::optional<ImageCoordinates> at =
        usable(uv, mips.width(0), mips.height(0), wrapU, wrapV);
    if (!at) return std::nullopt;
    const int last = mips.levels() - 1;
    const double detail = footprint > 1.0 && std::isfinite(footprint)
                              ? std::min(std::log2(footprint), 1.0 * last)
                              : 0.0;
    const auto level = [&](int l) {
        const auto pixel = [&](int x, int y) { return mips.pixel(l, x, y); };
        return lookup(mips.width(l), mips.height(l), pixel, *at, wrapU, wrapV, bilinear);
    };
    if (!bilinear) return level(static_cast<int>(std::floor(detail + 0.5)));
    const int fine = static_cast<int>(std::floor(detail));
    const double blend = detail - fine;
    std::array<double, 4> result = level(fine);
    if (blend > 0.0 && fine < last) {
        const std::array<double, 4> coarse = level(fine + 1);
        for (std::size_t c = 0; c < 4; ++c)
            result[c] += blend * (coarse[c] - result[c]);
    }
    return result;
}

} // namespace refhost
