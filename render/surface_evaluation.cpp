#include "render/surface_evaluation.h"

#include "framework/host/lwmeshes.h"
#include "framework/host/lwrender.h"
#include "framework/host/lwsurf.h"
#include "framework/host_services.h"
#include "render/surface_channels.h"
#include "shading_model/reflectance.h"

#include <cmath>

namespace varnix {
namespace {

// One surface's channels at one micro-polygon: the pass's untextured values, passed through the
// surface's textures at this micro-polygon.
class ChannelReader {
public:
    ChannelReader(LWSurfaceID surface, LWMicropol& mp)
        : mp_(mp), time_(hostServices.timeInfo ? hostServices.timeInfo->time : 0.0),
          channels_(surfaceChannels(surface, time_)) {}

    const SurfaceChannels& untextured() const { return channels_; }

    // `value` passed through the channel's texture with the value as the texture value.
    double textured(TexturedChannel channel, double value) const {
        if (LWTextureID texture = channels_.texture(channel)) {
            mp_.txVal = value;
            hostServices.textureFuncs->evaluate(texture, &mp_, &value);
        }
        return value;
    }

    // The base colour, then the colour texture, fed with the colour's luminance as its texture
    // value.
    Colour baseColour() const {
        Colour c = channels_.baseColour;
        if (LWTextureID texture = channels_.texture(TexturedChannel::BaseColor)) {
            double value[3];
            c.store(value);
            mp_.txVal = 0.2989 * c.r + 0.5866 * c.g + 0.1144 * c.b;
            hostServices.textureFuncs->evaluate(texture, &mp_, value);
            c = Colour::from(value);
        }
        return c;
    }

    LWImageID image(LWSurfaceID surface, const char* channel) const {
        const LWSurfaceFuncs* funcs = hostServices.surfaceFuncs;
        return funcs && surface && funcs->getImg ? funcs->getImg(surface, channel) : nullptr;
    }

    double time() const { return time_; }

private:
    LWMicropol& mp_;
    double time_;
    const SurfaceChannels& channels_;
};

// The bump texture's gradient, scaled by the amplitude, tilts the shading normal.
void applyBump(SurfaceSample& sample, const ChannelReader& channels, LWMicropol& mp) {
    const double amplitude = channels.untextured().bump;
    LWTextureID bump = channels.untextured().texture(TexturedChannel::Bump);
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
                          const LWMicropol& mp) {
    if (!mp.verts[0]) return;
    const double share = channels.untextured().vertexColoring;
    const std::string& colourMap = channels.untextured().colourMap;
    const char* mapName = colourMap.c_str();
    if (share == 0.0 || colourMap.empty() || !hostServices.objectInfo ||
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

void evaluateSurface(SurfaceSample& sample, LWSurfaceID surface, LWMicropol& mp, double spotSlope) {
    sample = SurfaceSample{};
    sample.distance = mp.rayLength;
    sample.position = fromArray(mp.wPos);
    sample.normal = fromArray(mp.wNorm);
    sample.spotSize = mp.spotSize;
    sample.spotSlope = spotSlope;
    sample.object = mp.objID;
    sample.polygon = mp.polygon;

    const ChannelReader channels(surface, mp);
    const SurfaceChannels& c = channels.untextured();
    sample.alphaOption = c.alphaOptions;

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

    sample.transparency = channels.textured(TexturedChannel::Transparency, c.transparency);
    switch (sample.alphaOption) {
    case 0:
        sample.alpha = -1.0;
        break;
    case 1:
        sample.alpha = c.alphaValue;
        break;
    case 2:
        sample.alpha = 1.0 - sample.transparency;
        break;
    default:
        sample.alpha = 0.0;
    }

    sample.colour = channels.baseColour();
    applyVertexColouring(sample, channels, mp);

    sample.luminosity = channels.textured(TexturedChannel::Luminosity, c.luminosity);
    sample.diffuse = channels.textured(TexturedChannel::Diffuse, c.diffuse);
    sample.specularity = channels.textured(TexturedChannel::Specularity, c.specularity);
    sample.reflectivity = channels.textured(TexturedChannel::Reflectivity, c.reflectivity);
    sample.translucency = channels.textured(TexturedChannel::Translucency, c.translucency);
    sample.ior = channels.textured(TexturedChannel::IOR, c.ior);
    sample.glossiness = channels.textured(TexturedChannel::Glossiness, c.glossiness);
    // An untextured glossiness has its exponent already (a NaN one is worked out again, to NaN).
    sample.exponent = sample.glossiness == c.glossiness ? c.glossinessExponent
                                                        : specularExponent(sample.glossiness);
    sample.colorFilter = c.colorFilter;
    sample.colorHighlights = c.colorHighlights;
    sample.additiveTransparency = c.additiveTransparency;
    sample.diffuseSharpness = c.diffuseSharpness;
    const int reflectionOptions = c.reflectionOptions;
    const int refractionOptions = c.refractionOptions;
    sample.reflectionTraced = reflectionOptions & 1;
    sample.refractionTraced = refractionOptions & 1;
    sample.reflectionUsesImage = (reflectionOptions >> 1) & 1;
    sample.refractionUsesImage = (refractionOptions >> 1) & 1;
    if (sample.reflectionUsesImage)
        sample.reflectionImage = channels.image(surface, "ReflectionImage");
    if (sample.refractionUsesImage)
        sample.refractionImage = channels.image(surface, "RefractionImage");
    sample.reflectionSeamAngle = c.reflectionSeamAngle;
    sample.refractionSeamAngle = c.refractionSeamAngle;
    sample.reflectionBlurring = c.reflectionBlurring;
    sample.refractionBlurring = c.refractionBlurring;
}

} // namespace varnix
