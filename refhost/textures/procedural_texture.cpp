#include "refhost/textures/procedural_texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace refhost {

namespace {

// Big-endian float `index` of `data`, or `fallback` when the data is too short.
double floatAt(const std::vector<std::uint8_t>& data, std::size_t index, double fallback) {
    const std::size_t at = index * 4;
    if (data.size() < at + 4) return fallback;
    const std::uint32_t bits = (std::uint32_t{data[at]} << 24) |
                               (std::uint32_t{data[at + 1]} << 16) |
                               (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return std::isfinite(f) ? f : fallback;
}

// A lattice corner's value in 0..1 (integer hash; the lattice repeats only past 2^32).
double latticeValue(std::int64_t x, std::int64_t y, std::int64_t z) {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

double smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

ProceduralTexture::ProceduralTexture(const std::string& name,
                                     const std::vector<std::uint8_t>& data) {
    if (name == "Checkerboard") {
        kind_ = Kind::Checkerboard;
    } else if (name == "Fractal Noise") {
        kind_ = Kind::FractalNoise;
        frequencies_ = static_cast<int>(std::clamp(floatAt(data, 0, 3.0), 1.0, 16.0));
        contrast_ = floatAt(data, 1, 1.0);
        smallPower_ = floatAt(data, 2, 0.5);
    }
}

double valueNoise(const std::array<double, 3>& p) {
    double f[3];
    std::int64_t i[3];
    for (int k = 0; k < 3; ++k) {
        const double fl = std::floor(p[static_cast<std::size_t>(k)]);
        i[k] = static_cast<std::int64_t>(fl);
        f[k] = smooth(p[static_cast<std::size_t>(k)] - fl);
    }
    double sum = 0.0;
    for (int c = 0; c < 8; ++c) {
        const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
        const double w =
            (dx ? f[0] : 1.0 - f[0]) * (dy ? f[1] : 1.0 - f[1]) * (dz ? f[2] : 1.0 - f[2]);
        sum += w * latticeValue(i[0] + dx, i[1] + dy, i[2] + dz);
    }
    return sum;
}

double ProceduralTexture::mask(const std::array<double, 3>& p) const {
    for (double c : p)
        if (!std::isfinite(c) || std::fabs(c) > 1e15) return 0.0;
    switch (kind_) {
    case Kind::Checkerboard: {
        const double s = std::floor(p[0]) + std::floor(p[1]) + std::floor(p[2]);
        return std::fmod(std::fabs(s), 2.0) == 1.0 ? 1.0 : 0.0;
    }
    case Kind::FractalNoise: {
        double sum = 0.0, norm = 0.0, amplitude = 1.0, frequency = 1.0;
        for (int o = 0; o < frequencies_; ++o) {
            sum += amplitude * valueNoise({p[0] * frequency, p[1] * frequency, p[2] * frequency});
            norm += amplitude;
            amplitude *= smallPower_;
            frequency *= 2.0;
        }
        const double n = norm > 0.0 ? sum / norm : 0.0;
        return std::clamp(0.5 + (n - 0.5) * contrast_, 0.0, 1.0);
    }
    default:
        return 0.0;
    }
}

} // namespace refhost
