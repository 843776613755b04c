#include "refhost/scene/surface.h"

#include <utility>

namespace refhost {

Surface Surface::withDefaults(std::string name) {
    namespace sc = surface_channel;
    Surface s;
    s.name = std::move(name);
    s.setColor(sc::kBaseColor, 200.0 / 255.0, 200.0 / 255.0, 200.0 / 255.0);
    s.setScalar(sc::kDiffuse, 1.0);
    s.setScalar(sc::kLuminosity, 0.0);
    s.setScalar(sc::kSpecularity, 0.0);
    s.setScalar(sc::kReflectivity, 0.0);
    s.setScalar(sc::kTransparency, 0.0);
    s.setScalar(sc::kTranslucency, 0.0);
    s.setScalar(sc::kGlossiness, 0.4);
    s.setScalar(sc::kDiffuseSharpness, 0.0);
    s.setScalar(sc::kBump, 1.0);
    s.setScalar(sc::kSmoothingAngle, 0.0);
    s.setScalar(sc::kIor, 1.0);
    s.setScalar(sc::kReflectionBlurring, 0.0);
    s.setScalar(sc::kRefractionBlurring, 0.0);
    s.setScalar(sc::kReflectionSeamAngle, 0.0);
    s.setScalar(sc::kRefractionSeamAngle, 0.0);
    s.setScalar(sc::kColorHighlights, 0.0);
    s.setScalar(sc::kColorFilter, 0.0);
    s.setScalar(sc::kAdditiveTransparency, 0.0);
    s.setScalar(sc::kAlphaValue, 1.0);
    s.setScalar(sc::kVertexColoring, 0.0);
    s.options[sc::kSidedness] = 1;
    s.options[sc::kReflectionOptions] = 0;
    s.options[sc::kRefractionOptions] = 0;
    s.options[sc::kAlphaOptions] = 0;
    return s;
}

const SurfaceChannel* Surface::channel(const std::string& channelName) const {
    auto it = channels.find(channelName);
    return it == channels.end() ? nullptr : &it->second;
}

SurfaceChannel* Surface::channel(const std::string& channelName) {
    auto it = channels.find(channelName);
    return it == channels.end() ? nullptr : &it->second;
}

double Surface::scalar(const std::string& channelName, double time, double fallback) const {
    const SurfaceChannel* c = channel(channelName);
    return c ? c->at(0, time) : fallback;
}

int Surface::option(const std::string& channelName, int fallback) const {
    auto it = options.find(channelName);
    return it == options.end() ? fallback : it->second;
}

void Surface::setScalar(const std::string& channelName, double value) {
    SurfaceChannel& c = channels[channelName];
    c.components = 1;
    c.value = {value, 0.0, 0.0};
    c.envelopes = {};
    c.envelopeIndex = 0;
}

void Surface::setColor(const std::string& channelName, double r, double g, double b) {
    SurfaceChannel& c = channels[channelName];
    c.components = 3;
    c.value = {r, g, b};
    c.envelopes = {};
    c.envelopeIndex = 0;
}

bool Surface::hasTexture(const std::string& ch) const {
    for (const TextureBlock& b : blocks)
        if (b.channel == ch && b.enabled) return true;
    return false;
}

} // namespace refhost
