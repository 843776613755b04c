// Stateless random numbers of the distribution: every draw is a pure function of an element number,
// the instancer's seed and the index of the draw, so the same scene gives the same instances in
// preview and render, frame after frame, whatever order the draws are made in.
#pragma once

#include "vecmath/golden_draws.h"

#include <cstdint>

namespace varnix {

// Indices j of the draws deriveRandom(r, seedBase + j) of one instance.
enum RandomDraw : std::uint32_t {
    drawBank = 0,
    drawPitch = 1,
    drawHeading = 2,
    drawScaleX = 3,  // also the uniform factor of "Random Size"
    drawScaleY = 4,
    drawScaleZ = 5,
    drawSpinPhase = 6,
    drawRepresentative = 7,
};

// The instance's random value r for element number c (seed base, particle ID, point or polygon
// scan index). Result in [0, 1).
inline double elementHash(std::uint32_t c) { return goldenHash(c); }

// A further draw from an instance's random value v under key k; key 0 gives v itself.
// Result in [0, 1) for v in [0, 1).
inline double deriveRandom(double v, std::uint32_t k) { return goldenDraw(v, k); }

// 16·(seed rem 65535) in 32-bit arithmetic, read as an unsigned key: a negative seed gives its
// two's-complement value, and seedBase + j wraps modulo 2^32. The remainder has the sign of seed.
inline std::uint32_t seedBase(std::int32_t seed) {
    const std::int32_t rem = seed % 65535;  // |rem| < 65535, so 16·rem fits in 32 bits
    return static_cast<std::uint32_t>(rem * 16);
}

// The key of draw j for an instancer's seed.
inline std::uint32_t drawKey(std::int32_t seed, std::uint32_t j) { return seedBase(seed) + j; }

}  // namespace varnix
