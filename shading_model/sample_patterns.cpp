/*
 * Supplies repeatable draws for shading, computed from the arguments alone. The hashes turn a
 * light number or a position into a fraction, which can serve as the rotation of
 * rotatedSamplePoint. That function shifts a stratified point by two offsets taken from the
 * rotation's interleaved bits and wraps it back into the unit square.
 */
#include "shading_model/sample_patterns.h"

#include "vecmath/golden_draws.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace varnix {

double fraction(double x) {
    return x - std::floor(x);
}

double lightItemHash(std::uint32_t lightItemNumber) {
    // The same hash as an instance's element draw.
    return goldenHash(lightItemNumber);
}

// Narrowing to float comes first, so positions that differ only beyond single precision share a
// hash. A flipped sign changes the top bit of the result, so 0.0 and -0.0 hash 0.5 apart.
double positionHash(Vec3 position) {
    const float coordinates[3] = {static_cast<float>(position.x), static_cast<float>(position.y),
                                  static_cast<float>(position.z)};
    std::uint8_t b[12];
    for (int axis = 0; axis < 3; ++axis) {
        const auto bits = std::bit_cast<std::uint32_t>(coordinates[axis]);
        for (int k = 0; k < 4; ++k) // little-endian whatever the machine
            b[4 * axis + k] = static_cast<std::uint8_t>(bits >> (8 * k));
    }
    auto times = [](std::uint8_t byte, unsigned factor) {
        return static_cast<unsigned>((byte * factor) & 0xFFu);
    };
    // For (1, 0, 0) only b[2] = 0x80 and b[3] = 0x3F are non-zero; they give 0x80 ^ 0xA1 = 0x21,
    // so the hash is 33 / 256.
    const unsigned h = times(b[4], 2) ^ times(b[8], 3) ^ times(b[1], 11) ^ times(b[2], 13) ^
                       times(b[5], 7) ^ times(b[3], 31) ^ times(b[6], 17) ^ times(b[9], 5) ^
                       times(b[7], 29) ^ times(b[10], 19) ^ times(b[11], 23) ^ b[0];
    return static_cast<double>(h) / 256.0;
}

namespace {

// Swaps neighbouring bits, then pairs, nibbles, bytes and halves. Index 1 becomes 0x80000000, a
// radical inverse of 0.5, and index 3 gives 0.75.
std::uint32_t reverseBits(std::uint32_t v) {
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

} // namespace

SamplePoint rotatedSamplePoint(std::uint32_t i, std::uint32_t n, double rotation) {
    // A rotation outside [0, 1) (only a NaN could reach here) counts as 0.
    if (!(rotation >= 0.0 && rotation < 1.0)) rotation = 0.0;
    // All products wrap modulo 2^32, as the pattern is defined.
    const auto s = static_cast<std::uint32_t>(std::trunc(rotation * 4294967295.0 + 0.5));
    std::uint32_t a = s & 0xAAAAAAAAu; // the odd bits, gathered into the upper half
    a = (3u * a) & 0xCCCCCCCCu;
    a = (5u * a) & 0xF0F0F0F0u;
    a = (17u * a) & 0xFF00FF00u;
    a = 257u * a;
    // Multiplying by 6 shifts the even bits up to where the odd ones stood, so the same steps
    // gather them; bit 31, also in the mask, drops out of the 32 bits.
    std::uint32_t b = (6u * (s & 0xD5555555u)) & 0xCCCCCCCCu; // the even bits
    b = (5u * b) & 0xF0F0F0F0u;
    b = (17u * b) & 0xFF00FF00u;
    b = 257u * b;
    constexpr double kScale = 2.3283419642175937e-10; // 1 / (2^32 - 2^16)
    const double ra = static_cast<double>(a) * kScale;
    const double rb = static_cast<double>(b) * kScale;
    const double radicalInverse = static_cast<double>(reverseBits(i)) * 0x1p-32;
    // Wrapping keeps the spacing of the strata: with n = 4 and rotation 0, points 0 and 1 are
    // (0.125, 0) and (0.375, 0.5).
    return {fraction((static_cast<double>(i) + 0.5) / static_cast<double>(n) + rb),
            fraction(radicalInverse + ra)};
}

} // namespace varnix
