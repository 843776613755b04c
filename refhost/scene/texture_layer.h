// One texture layer of a surface channel (or of an object's clip map): how it blends, where it
// sits in space and what it shows (an image or a procedural pattern). Plain data: decoding from
// an object file's texture block is in refhost/textures/texture_block_decoder.h, evaluation in
// refhost/textures/channel_texture.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace refhost {

// Blend types in the object file's numbering (OPAC). Alpha and texture displacement have no
// meaning for a single channel value here and blend as Normal.
enum class TextureBlend : int {
    Normal = 0,
    Subtractive = 1,
    Difference = 2,
    Multiply = 3,
    Divide = 4,
    Alpha = 5,
    Displacement = 6,
    Additive = 7
};

// Image projections in the object file's numbering (PROJ).
enum class TextureProjection : int {
    Planar = 0,
    Cylindrical = 1,
    Spherical = 2,
    Cubic = 3,
    Front = 4, // evaluated as planar along the layer's axis
    UV = 5
};

// What an image does outside its 0..1 range (WRAP), per direction.
enum class TextureWrap : int { Reset = 0, Repeat = 1, Mirror = 2, Edge = 3 };

// Falloff shapes (FALL): how the layer's opacity fades with distance from its centre.
enum class TextureFalloff : int { Cubic = 0, Spherical = 1, LinearX = 2, LinearY = 3, LinearZ = 4 };

// Placement of a layer in space (TMAP). Lengths in metres, angles in radians.
struct TextureMapping {
    std::array<double, 3> center{0.0, 0.0, 0.0};
    std::array<double, 3> size{1.0, 1.0, 1.0};
    std::array<double, 3> rotation{0.0, 0.0, 0.0}; // heading, pitch, bank
    std::string referenceObject;                   // OREF; empty or "(none)" for none (not applied)
    TextureFalloff falloffType = TextureFalloff::Cubic;
    std::array<double, 3> falloff{0.0, 0.0, 0.0}; // fraction of opacity lost per metre, per axis
    bool worldCoordinates = false;                // CSYS 1: world positions, else object positions
};

struct TextureLayer {
    enum class Kind { Image, Procedural, Gradient, Shader, Other };

    Kind kind = Kind::Other;
    std::string ordinal;
    std::string channel; // surface channel name ("BaseColor", "Bump", ...)
    bool enabled = true;
    bool invert = false; // NEGA: the layer's value (image) or pattern (procedural) is inverted
    TextureBlend blend = TextureBlend::Normal;
    double opacity = 1.0; // 0..1 (values outside are clamped when blending)
    int displacementAxis = 0;
    TextureMapping mapping;

    // --- Image maps --------------------------------------------------------------------------
    TextureProjection projection = TextureProjection::Planar;
    int axis = 2;                // 0 X, 1 Y, 2 Z: planar direction or cylinder/sphere axis
    std::uint32_t clipIndex = 0; // IMAG: the object's CLIP index, 0 for none
    std::string imagePath;       // an image named directly (layers outside object files)
    TextureWrap wrapU = TextureWrap::Repeat, wrapV = TextureWrap::Repeat;
    double wrapWidth = 1.0;  // repeats around a cylinder or sphere
    double wrapHeight = 1.0; // repeats from pole to pole of a sphere
    std::string uvMap;       // VMAP: the TXUV map of UV projection
    bool antialias = false;  // AAST flags bit 0: image lookups prefiltered over the spot (MIP)
    double antialiasStrength = 1.0; // AAST strength: the filtered spot is this many spots wide
    bool pixelBlending = true; // PIXB flags bit 0: bilinear filtering, else nearest pixel

    // --- Procedurals -------------------------------------------------------------------------
    std::string procedure;                      // FUNC name ("Checkerboard", "Fractal Noise")
    std::vector<std::uint8_t> procedureData;    // the bytes after the name
    std::array<double, 3> value{1.0, 1.0, 1.0}; // VALU: the texture value (1 or 3 components)
};

} // namespace refhost
