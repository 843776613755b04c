// Procedural patterns of texture layers, evaluated in texture space (one unit = one layer size).
// A pattern is a mask in 0..1: where it is 1 the layer's value is laid over the channel at the
// layer's opacity, where it is 0 the layer leaves the channel alone.
//
// Procedures by their FUNC names, and what is read from the bytes after the name (big-endian
// floats; missing values keep their defaults, extra bytes are ignored):
//   "Checkerboard":  nothing. Unit cubes alternate; the cube holding the texture centre's
//                    positive corner (floor(x) + floor(y) + floor(z) even) has mask 0, its
//                    neighbours 1.
//   "Fractal Noise": frequencies F4 (octaves, 1..16, default 3), contrast F4 (default 1),
//                    small power F4 (amplitude ratio between octaves, default 0.5). Seeded
//                    value noise on the integer lattice with smooth interpolation, each octave at
//                    twice the frequency of the last, normalised to 0..1, then
//                    mask = clamp(0.5 + (noise - 0.5) * contrast).
// Any other name is not supported: its layer contributes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace refhost {

class ProceduralTexture {
public:
    enum class Kind { None, Checkerboard, FractalNoise };

    // The procedure for a FUNC name and its data (decoded once, not per sample).
    ProceduralTexture(const std::string& name, const std::vector<std::uint8_t>& data);
    ProceduralTexture() = default;

    Kind kind() const { return kind_; }
    // The mask at texture-space point `p`, in 0..1; 0 for an unsupported procedure.
    double mask(const std::array<double, 3>& p) const;

private:
    Kind kind_ = Kind::None;
    int frequencies_ = 3;
    double contrast_ = 1.0;
    double smallPower_ = 0.5;
};

// Seeded value noise at `p` in 0..1: a hash of each lattice corner, blended with smoothstep
// weights. Pure: the same point always gives the same value.
double valueNoise(const std::array<double, 3>& p);

} // namespace refhost
