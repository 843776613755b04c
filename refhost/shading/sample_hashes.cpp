#include "refhost/shading/sample_hashes.h"

#include <cmath>
#include <cstring>

#include "refhost/shading/shading_math.h"

namespace refhost::shading {

namespace {
constexpr double kGoldenRatio = 1.618033988749895;

std::uint32_t reverseBits(std::uint32_t v) {
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}
} // namespace

double lightItemHash(std::uint32_t n) {
    const double m = static_cast<double>(n % 69761u) + 0.42;
    return frac((std::sin(static_cast<double>(n)) + 1.0) * m * m * kGoldenRatio);
}

double positionHash(Vec3 p) {
    const float f[3] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    unsigned char b[12];
    for (int axis = 0; axis < 3; ++axis) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f[axis], sizeof bits);
        for (int k = 0; k < 4; ++k)
            b[axis * 4 + k] = static_cast<unsigned char>(bits >> (8 * k)); // little-endian
    }
    auto m = [](unsigned char byte, unsigned factor) { return (byte * factor) & 0xFFu; };
    const unsigned h = m(b[4], 2) ^ m(b[8], 3) ^ m(b[1], 11) ^ m(b[2], 13) ^ m(b[5], 7) ^
                       m(b[3], 31) ^ m(b[6], 17) ^ m(b[9], 5) ^ m(b[7], 29) ^ m(b[10], 19) ^
                       m(b[11], 23) ^ b[0];
    return static_cast<double>(h) / 256.0;
}

SamplePoint rotatedSamplePoint(std::uint32_t i, std::uint32_t n, double r) {
    const auto s = static_cast<std::uint32_t>(std::trunc(r * 4294967295.0 + 0.5));
    std::uint32_t a = s & 0xAAAAAAAAu; // odd bits gathered into the upper half
    a = (3u * a) & 0xCCCCCCCCu;
    a = (5u * a) & 0xF0F0F0F0u;
    a = (17u * a) & 0xFF00FF00u;
    a = 257u * a;
    std::uint32_t b = (6u * (s & 0xD5555555u)) & 0xCCCCCCCCu; // even bits
    b = (5u * b) & 0xF0F0F0F0u;
    b = (17u * b) & 0xFF00FF00u;
    b = 257u * b;
    constexpr double kScale = 2.3283419642175937e-10; // 1 / (2^32 - 2^16)
    const double ra = a * kScale, rb = b * kScale;
    SamplePoint p;
    p.u = frac((i + 0.5) / n + rb);
    p.v = frac(reverseBits(i) * (1.0 / 4294967296.0) + ra);
    return p;
}

double budgetDraw(int i, double r0) {
    if (i == 0) return r0;
    return frac((i * kGoldenRatio + r0) * (i + kGoldenRatio));
}

} // namespace refhost::shading
