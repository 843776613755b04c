#include "render/surface_evaluation.h"

#include "framework/host/lwmeshes.h"
#include "framework/host/lwrender.h"
#include "framework/host/lwsurf.h"
#include "framework/host_services.h"

#include <cmath>

namespace varnix {
namespace {

// One surface's channels at one micro-polygon and time.
class ChannelReader {
public:
    ChannelReader(LWSurfaceID surface, LWMicropol& mp)
        : surface_(surface), mp_(mp), funcs_(hostServices.surfaceFuncs),
          time_(hostServices.timeInfo ? hostServices.timeInfo->time : 0.0) {}

    // The channel's envelope at the current time, else its stored value; 0 when the host has
    // neither.
    double raw(const char* channel) const {
        if (!funcs_ || !surface_) return 0.0;
        if (funcs_->getEnv && hostServices.envelopeFuncs) {
            if (LWEnvelopeID envelope = funcs_->getEnv(surface_, channel))
                return hostServices.envelopeFuncs->evaluate(envelope, time_);
        }
        const double* stored = funcs_->getFlt ? funcs_->getFlt(surface_, channel) : nullptr;
        return stored ? *stored : 0.0;
    }

    // `raw`, then passed through the channel's texture with the value as the texture value.
    double textured(const char* channel) const {
        double value = raw(channel);
        if (LWTextureID texture = textureOf(channel)) {
            mp_.txVal = value;
            hostServices.textureFuncs->evaluate(texture, &mp_, &value);
        }
        return value;
    }

    LWTextureID textureOf(const char* channel) const {
        if (!funcs_ || !surface_ || !funcs_->getTex || !hostServices.textureFuncs) return nullptr;
        return funcs_->getTex(surface_, channel);
    }

    int integer(const char* channel) const {
        return funcs_ && surface_ && funcs_->getInt ? funcs_->getInt(surface_, channel) : 0;
    }

    LWImageID image(const char* channel) const {
        return funcs_ && surface_ && funcs_->getImg ? funcs_->getImg(surface_, channel) : nullptr;
    }

    // The base colour: the three component envelopes when red has one, else the stored colour;
    // then the colour texture, fed with the colour's luminance as its texture value.
    Colour baseColour() const {
        Colour c;
        if (!funcs_ || !surface_) return c;
        LWEnvelopeID red = funcs_->getEnv && hostServices.envelopeFuncs
                               ? funcs_->getEnv(surface_, "BaseColor.R")
                               : nullptr;
        if (red) {
            c = {raw("BaseColor.R"), raw("BaseColor.G"), raw("BaseColor.B")};
        } else if (const double* stored = funcs_->getFlt ? funcs_->getFlt(surface_, "BaseColor")
                                                         : nullptr) {
            c = Colour::from(stored);
        }
        if (LWTextureID texture = textureOf("BaseColor")) {
            double value[3];
            c.store(value);
            mp_.txVal = 0.2989 * c.r + 0.5866 * c.g + 0.1144 * c.b;
            hostServices.textureFuncs->evaluate(texture, &mp_, value);
            c = Colour::from(value);
        }
        return c;
    }

    double time() const { return time_; }

private:
    LWSurfaceID surface_;
    LWMicropol& mp_;
    const LWSurfaceFuncs* funcs_;
    double time_;
};


// The bump texture's gradient, scaled by the amplitude, tilts the shading normal.
void applyBump(SurfaceSample& sample, const ChannelReader& channels, LWMicropol& mp) {
    const double amplitude = channels.raw("Bump");
    LWTextureID bump = channels.textureOf("Bump");
    if (!bump || amplitude == 0.0 || !hostServices.textureFuncs->gradient) return;
    mp.txVal = 0.0;
    double gradient[3] = {0, 0, 0};
    hostServices.textureFuncs->gradient(bump, &mp, gradient);
    const Vec3 g = fromArray(gradient) * amplitude;
    if (g.x == 0.0 && g.y == 0.0 && g.z == 0.0) return;
    sample.normal = normalize(sample.normal - g);
    toArray(sample.normal, mp.wNorm);
    mp.cosine = -dot(fromArray(mp.ray), sample.normal);
}

// A colour map's value at one corner: the polygon's own value for the corner first, else the
// point's. Dimension 3 for 'RGB ' maps, 4 (with alpha) for 'RGBA'.
bool cornerColour(const LWMeshInfo& mesh, LWVMapID map, LWPntID point, LWPolID polygon,
                  float value[4]) {
    LWMeshInfo* m = const_cast<LWMeshInfo*>(&mesh);
    if (polygon && mesh.pntVPIDGet && mesh.pntVPIDGet(m, point, polygon, value, map)) return true;
    return mesh.pntVIDGet && mesh.pntVIDGet(m, point, value, map);
}

// Vertex colouring: the surface's colour map, interpolated over the micro-polygon's corners,
// multiplies the colour by the share "VertexColoring" gives it.
void applyVertexColouring(SurfaceSample& sample, const ChannelReader& channels,
                          const LWMicropol& mp, LWSurfaceID surface) {
    if (!mp.verts[0] || !hostServices.surfaceFuncs || !hostServices.surfaceFuncs->getColorVMap)
        return;
    const double share = channels.raw("VertexColoring");
    const char* mapName = hostServices.surfaceFuncs->getColorVMap(surface);
    if (share == 0.0 || !mapName || !*mapName || !hostServices.objectInfo ||
        !hostServices.objectInfo->meshInfo || !mp.objID)
        return;
    // A record of our own: the host's mesh records are not shared between render threads.
    LWMeshInfo* mesh = hostServices.objectInfo->meshInfo(mp.objID, 1);
    if (!mesh) return;
    int dimension = 3;
    LWVMapID map = mesh->pntVLookup ? mesh->pntVLookup(mesh, LWVMAP_RGB, mapName) : nullptr;
    if (!map && mesh->pntVLookup) {
        map = mesh->pntVLookup(mesh, LWVMAP_RGBA, mapName);
        dimension = 4;
    }
    if (map) {
        Colour sum;
        double weightSum = 0.0;
        for (int k = 0; k < 4; ++k) {
            if (!mp.verts[k]) continue;
            float value[4] = {0, 0, 0, 1};
            if (!cornerColour(*mesh, map, mp.verts[k], mp.polygon, value)) continue;
            const double w = mp.weights[k];
            sum += Colour{value[0], value[1], value[2]} * w;
            weightSum += dimension == 4 ? w * value[3] : w;
        }
        sample.colour = sample.colour + (sample.colour * sum - sample.colour) * (weightSum * share);
    }
    if (mesh->destroy) mesh->destroy(mesh);
}

bool isMatte(LWItemID object) {
    const LWObjectInfo* info = hostServices.objectInfo;
    return object && info && info->flags && (info->flags(object) & LWOBJF_MATTE);
}

} // namespace

void evaluateSurface(SurfaceSample& sample, LWSurfaceID surface, LWMicropol& mp,
                     double spotSlope) {
    sample = SurfaceSample{};
    sample.distance = mp.rayLength;
    sample.position = fromArray(mp.wPos);
    sample.normal = fromArray(mp.wNorm);
    sample.spotSize = mp.spotSize;
    sample.spotSlope = spotSlope;
    sample.object = mp.objID;
    sample.polygon = mp.polygon;

    const ChannelReader channels(surface, mp);
    sample.alphaOption = channels.integer("AlphaOptions");

    if (isMatte(mp.objID)) {
        sample.alpha = 1.0;
        sample.luminosity = 1.0;
        sample.ior = 1.0;
        sample.exponent = 0.0;
        if (hostServices.objectInfo5 && hostServices.objectInfo5->matteColor) {
            double colour[3] = {0, 0, 0};
            hostServices.objectInfo5->matteColor(mp.objID, channels.time(), colour);
            sample.colour = Colour::from(colour);
        }
        return;
    }

    applyBump(sample, channels, mp);

    sample.transparency = channels.textured("Transparency");
    switch (sample.alphaOption) {
    case 0:
        sample.alpha = -1.0;
        break;
    case 1:
        sample.alpha = channels.raw("AlphaValue");
        break;
    case 2:
        sample.alpha = 1.0 - sample.transparency;
        break;
    default:
        sample.alpha = 0.0;
    }

    sample.colour = channels.baseColour();
    applyVertexColouring(sample, channels, mp, surface);

    sample.luminosity = channels.textured("Luminosity");
    sample.diffuse = channels.textured("Diffuse");
    sample.specularity = channels.textured("Specularity");
    sample.reflectivity = channels.textured("Reflectivity");
    sample.translucency = channels.textured("Translucency");
    sample.ior = channels.textured("IOR");
    sample.glossiness = channels.textured("Glossiness");
    sample.exponent = 4.0 * std::pow(1024.0, sample.glossiness);
    sample.colorFilter = channels.raw("ColorFilter");
    sample.colorHighlights = channels.raw("ColorHighlights");
    sample.additiveTransparency = channels.raw("AdditiveTransparency");
    sample.diffuseSharpness = channels.raw("DiffuseSharpness");
    const int reflectionOptions = channels.integer("ReflectionOptions");
    const int refractionOptions = channels.integer("RefractionOptions");
    sample.reflectionTraced = reflectionOptions & 1;
    sample.refractionTraced = refractionOptions & 1;
    sample.reflectionUsesImage = (reflectionOptions >> 1) & 1;
    sample.refractionUsesImage = (refractionOptions >> 1) & 1;
    if (sample.reflectionUsesImage) sample.reflectionImage = channels.image("ReflectionImage");
    if (sample.refractionUsesImage) sample.refractionImage = channels.image("RefractionImage");
    sample.reflectionSeamAngle = channels.raw("ReflectionSeamAngle");
    sample.refractionSeamAngle = channels.raw("RefractionSeamAngle");
    sample.reflectionBlurring = channels.raw("ReflectionBlurring");
    sample.refractionBlurring = channels.raw("RefractionBlurring");
}

} // namespace varnix
