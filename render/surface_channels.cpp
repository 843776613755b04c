/*
 * Reads a surface's channels from the host and keeps them per thread for the length of a pass.
 * HostChannels wraps the single host queries, SurfaceChannels::read runs them all once, and
 * surfaceChannels returns the cached result. A pass ends when forgetSurfaceChannels raises the
 * shared generation number; each thread compares it with its own on the next request and then
 * drops its entries itself.
 */
#include "render/surface_channels.h"

#include "framework/host/lwrender.h"
#include "framework/host/lwsurf.h"
#include "framework/host_services.h"
#include "shading_model/reflectance.h"

#include <atomic>
#include <deque>

namespace varnix {
namespace {

// One surface's channels through the host's services, one call per channel.
class HostChannels {
public:
    HostChannels(LWSurfaceID surface, double time)
        : surface_(surface), funcs_(hostServices.surfaceFuncs), time_(time) {}

    // An envelope takes precedence over the stored value, which serves when the channel has no
    // envelope or the envelope service is absent.
    double raw(const char* channel) const {
        if (!funcs_ || !surface_) return 0.0;
        if (funcs_->getEnv && hostServices.envelopeFuncs) {
            if (LWEnvelopeID envelope = funcs_->getEnv(surface_, channel))
                return hostServices.envelopeFuncs->evaluate(envelope, time_);
        }
        const double* stored = funcs_->getFlt ? funcs_->getFlt(surface_, channel) : nullptr;
        return stored ? *stored : 0.0;
    }

    // No handle is given out without the texture service. Code that finds a non-null handle relies
    // on this and calls the service without checking it again.
    LWTextureID texture(const char* channel) const {
        if (!funcs_ || !surface_ || !funcs_->getTex || !hostServices.textureFuncs) return nullptr;
        return funcs_->getTex(surface_, channel);
    }

    int integer(const char* channel) const {
        return funcs_ && surface_ && funcs_->getInt ? funcs_->getInt(surface_, channel) : 0;
    }

    Colour baseColour() const {
        Colour c;
        if (!funcs_ || !surface_) return c;
        // Red alone decides for all three components: without a red envelope, the stored colour is
        // used even if green or blue has one.
        LWEnvelopeID red = funcs_->getEnv && hostServices.envelopeFuncs
                               ? funcs_->getEnv(surface_, "BaseColor.R")
                               : nullptr;
        if (red) {
            c = {raw("BaseColor.R"), raw("BaseColor.G"), raw("BaseColor.B")};
        } else if (const double* stored =
                       funcs_->getFlt ? funcs_->getFlt(surface_, "BaseColor") : nullptr) {
            c = Colour::from(stored);
        }
        return c;
    }

    // Returns an owned copy, with a null name turned into an empty string, so the cache does not
    // depend on the host's buffer.
    std::string colourMap() const {
        const char* name =
            funcs_ && surface_ && funcs_->getColorVMap ? funcs_->getColorVMap(surface_) : nullptr;
        return name ? std::string(name) : std::string();
    }

private:
    LWSurfaceID surface_;
    const LWSurfaceFuncs* funcs_;
    double time_;
};

// The position in this list is the slot in `textures`, so it must follow the order of
// TexturedChannel: "IOR" is entry 7 in both. The assertion below checks the count but cannot
// notice two swapped names.
constexpr const char* kTexturedNames[] = {"Bump",        "Transparency", "Luminosity",   "Diffuse",
                                          "Specularity", "Reflectivity", "Translucency", "IOR",
                                          "Glossiness",  "BaseColor"};
static_assert(std::size(kTexturedNames) == static_cast<std::size_t>(TexturedChannel::Count));

// The one value here that threads share. A thread's cache also starts at generation 0, which is
// harmless because it is still empty.
std::atomic<unsigned> passGeneration{0};

struct CachedChannels {
    LWSurfaceID surface;
    double time;
    SurfaceChannels channels;
};

// This thread's surfaces of the pass `generation`; a deque, so that a surface added later leaves
// the references handed out before it in place.
struct ThreadCache {
    unsigned generation = 0;
    std::deque<CachedChannels> entries;
};

} // namespace

SurfaceChannels SurfaceChannels::read(LWSurfaceID surface, double time) {
    const HostChannels host(surface, time);
    SurfaceChannels c;
    c.bump = host.raw("Bump");
    c.transparency = host.raw("Transparency");
    c.alphaValue = host.raw("AlphaValue");
    c.vertexColoring = host.raw("VertexColoring");
    c.luminosity = host.raw("Luminosity");
    c.diffuse = host.raw("Diffuse");
    c.specularity = host.raw("Specularity");
    c.reflectivity = host.raw("Reflectivity");
    c.translucency = host.raw("Translucency");
    c.ior = host.raw("IOR");
    c.glossiness = host.raw("Glossiness");
    // Depends on the glossiness read just above, so the two lines must stay in this order.
    c.glossinessExponent = specularExponent(c.glossiness);
    c.colorFilter = host.raw("ColorFilter");
    c.colorHighlights = host.raw("ColorHighlights");
    c.additiveTransparency = host.raw("AdditiveTransparency");
    c.diffuseSharpness = host.raw("DiffuseSharpness");
    c.reflectionSeamAngle = host.raw("ReflectionSeamAngle");
    c.refractionSeamAngle = host.raw("RefractionSeamAngle");
    c.reflectionBlurring = host.raw("ReflectionBlurring");
    c.refractionBlurring = host.raw("RefractionBlurring");
    c.baseColour = host.baseColour();
    c.alphaOptions = host.integer("AlphaOptions");
    c.reflectionOptions = host.integer("ReflectionOptions");
    c.refractionOptions = host.integer("RefractionOptions");
    for (std::size_t i = 0; i < std::size(kTexturedNames); ++i)
        c.textures[i] = host.texture(kTexturedNames[i]);
    c.colourMap = host.colourMap();
    return c;
}

// Searches this thread's entries linearly, with one entry per surface. A different time overwrites
// the entry in place, so a reference obtained earlier for that surface would then show the new
// values.
const SurfaceChannels& surfaceChannels(LWSurfaceID surface, double time) {
    thread_local ThreadCache cache;
    const unsigned generation = passGeneration.load(std::memory_order_acquire);
    // Clearing happens lazily on the owning thread, since the thread that starts a pass cannot
    // reach another's thread-local entries.
    if (cache.generation != generation) {
        cache.entries.clear();
        cache.generation = generation;
    }
    for (CachedChannels& e : cache.entries) {
        if (e.surface != surface) continue;
        if (!(e.time == time)) { // also true for a NaN time
            e.channels = SurfaceChannels::read(surface, time);
            e.time = time;
        }
        return e.channels;
    }
    // The channels are read before the entry is added, so an exception during reading leaves the
    // cache as it was.
    cache.entries.push_back({surface, time, SurfaceChannels::read(surface, time)});
    return cache.entries.back().channels;
}

// Raises the number without touching any cache. The release half pairs with the acquire load in
// surfaceChannels: a thread that sees the new number also sees what the caller wrote before
// raising it.
void forgetSurfaceChannels() noexcept {
    passGeneration.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace varnix
