// A surface's untextured channels, read from the host once per surface, time and render pass
// instead of once per shaded sample.
//
// Within a pass the host's surfaces do not change and the time is fixed, so every envelope value,
// stored value, option and texture handle the shading reads is the same for every sample of the
// surface. Each render thread keeps its own copies (no lock, nothing shared); a new pass
// (forgetSurfaceChannels, called by the handlers' newTime) or another time reads them again.
#pragma once

#include "framework/host/lwtxtr.h"
#include "framework/host/lwtypes.h"
#include "vecmath/colour.h"

#include <string>

namespace varnix {

// The channel names the shading reads that a texture may modulate, in slot order.
enum class TexturedChannel {
    Bump,
    Transparency,
    Luminosity,
    Diffuse,
    Specularity,
    Reflectivity,
    Translucency,
    IOR,
    Glossiness,
    BaseColor,
    Count
};

struct SurfaceChannels {
    // Each channel's envelope at the time, else its stored value; 0 when the host has neither.
    double bump = 0.0, transparency = 0.0, alphaValue = 0.0, vertexColoring = 0.0;
    double luminosity = 0.0, diffuse = 0.0, specularity = 0.0, reflectivity = 0.0;
    double translucency = 0.0, ior = 0.0, glossiness = 0.0;
    // specularExponent(glossiness), worked out once with the channels.
    double glossinessExponent = 4.0;
    double colorFilter = 0.0, colorHighlights = 0.0, additiveTransparency = 0.0;
    double diffuseSharpness = 0.0;
    double reflectionSeamAngle = 0.0, refractionSeamAngle = 0.0;
    double reflectionBlurring = 0.0, refractionBlurring = 0.0;
    // The three component envelopes when red has one, else the stored colour.
    Colour baseColour;
    int alphaOptions = 0, reflectionOptions = 0, refractionOptions = 0;
    // Null where the channel has no texture or the host no texture service.
    LWTextureID textures[static_cast<int>(TexturedChannel::Count)] = {};
    // The surface's colour map; empty for none.
    std::string colourMap;

    LWTextureID texture(TexturedChannel c) const { return textures[static_cast<int>(c)]; }

    // From the module's surface, envelope and texture services at `time`.
    static SurfaceChannels read(LWSurfaceID surface, double time);
};

// `surface`'s channels at `time` in the current pass, read on this thread's first request.
// The reference stays valid until this thread's next request.
const SurfaceChannels& surfaceChannels(LWSurfaceID surface, double time);

// Starts a new pass: every thread reads its surfaces again on their next request.
void forgetSurfaceChannels() noexcept;

} // namespace varnix
