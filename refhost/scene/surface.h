// A surface: named channels with constant values, optional envelopes and raw texture blocks.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "refhost/motion/envelope.h"

namespace refhost {

// Channel names as the host's surface functions spell them.
namespace surface_channel {
inline constexpr const char* kBaseColor = "BaseColor"; // three components
inline constexpr const char* kDiffuse = "Diffuse";
inline constexpr const char* kLuminosity = "Luminosity";
inline constexpr const char* kSpecularity = "Specularity";
inline constexpr const char* kReflectivity = "Reflectivity";
inline constexpr const char* kTransparency = "Transparency";
inline constexpr const char* kTranslucency = "Translucency";
inline constexpr const char* kGlossiness = "Glossiness";
inline constexpr const char* kDiffuseSharpness = "DiffuseSharpness";
inline constexpr const char* kBump = "Bump";
inline constexpr const char* kSmoothingAngle = "SmoothingAngle"; // radians
inline constexpr const char* kIor = "IOR";
inline constexpr const char* kReflectionBlurring = "ReflectionBlurring";
inline constexpr const char* kRefractionBlurring = "RefractionBlurring";
inline constexpr const char* kReflectionSeamAngle = "ReflectionSeamAngle";
inline constexpr const char* kRefractionSeamAngle = "RefractionSeamAngle";
inline constexpr const char* kColorHighlights = "ColorHighlights";
inline constexpr const char* kColorFilter = "ColorFilter";
inline constexpr const char* kAdditiveTransparency = "AdditiveTransparency";
inline constexpr const char* kAlphaValue = "AlphaValue";
inline constexpr const char* kVertexColoring = "VertexColoring";
// Integer option channels.
inline constexpr const char* kSidedness = "Sidedness";                 // 1 one side, 3 both
inline constexpr const char* kReflectionOptions = "ReflectionOptions"; // bit field
inline constexpr const char* kRefractionOptions = "RefractionOptions"; // bit field
inline constexpr const char* kAlphaOptions = "AlphaOptions";
} // namespace surface_channel

// One floating channel: 1 component, or 3 for colours. Each component may carry an envelope
// that replaces the constant when the channel is read at a time.
struct SurfaceChannel {
    std::array<double, 3> value{};
    int components = 1;
    std::array<std::optional<Envelope>, 3> envelopes;
    std::uint32_t envelopeIndex = 0; // the object file's ENVL index behind `envelopes`, 0 for none

    // Component `i` (0..components-1) at `time` seconds.
    double at(int i, double time) const {
        return envelopes[i] ? envelopes[i]->evaluate(time) : value[i];
    }
};

// A texture or shader layer as the object file stores it: the block's type code (IMAP, PROC,
// GRAD, SHDR), the channel it modifies, and its raw sub-chunk bytes, decoded by whoever needs
// them.
struct TextureBlock {
    std::uint32_t blockType = 0;
    std::string channel;
    std::string ordinal;
    bool enabled = true;
    std::vector<std::uint8_t> data;
};

struct Surface {
    std::string name;
    std::map<std::string, SurfaceChannel> channels; // floating channels by name
    std::map<std::string, int> options;             // integer channels by name
    std::string vertexColorMap;                     // name of an RGB/RGBA map, empty for none
    std::uint32_t vertexColorMapType = 0;           // its type code (RGB or RGBA), 0 for none
    // The image clips (CLIP index) that the reflection and refraction options' spherical image
    // maps show; 0 for none.
    std::uint32_t reflectionClip = 0, refractionClip = 0;
    std::vector<TextureBlock> blocks;               // in file order

    // A surface with the object format's defaults (grey colour, diffuse 1, glossiness 0.4, ...).
    static Surface withDefaults(std::string name);

    // Channel lookups; null when the surface has no such channel.
    const SurfaceChannel* channel(const std::string& name) const;
    SurfaceChannel* channel(const std::string& name);
    // Component 0 of a floating channel at `time`, or `fallback` when absent.
    double scalar(const std::string& name, double time, double fallback = 0.0) const;
    int option(const std::string& name, int fallback = 0) const;

    void setScalar(const std::string& name, double value);
    void setColor(const std::string& name, double r, double g, double b);
    // True when some texture block modifies `channel`.
    bool hasTexture(const std::string& channel) const;
};

} // namespace refhost
