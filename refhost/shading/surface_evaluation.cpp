#include "refhost/shading/surface_evaluation.h"

#include <cmath>

#include "refhost/scene/host_handles.h"
#include "refhost/services/frozen_surfaces.h"
#include "refhost/services/service_host.h"
#include "refhost/services/surface_images.h"
#include "refhost/services/texture_functions.h"
#include "refhost/shading/shading_math.h"
#include "shading_model/reflectance.h"

namespace refhost::shading {

namespace {

namespace sc = surface_channel;


// The surface's channels as the render pass looked them up once, or null outside a render.
const ResolvedSurface* resolvedOf(const Surface* surface) {
    const ServiceHost* host = ServiceHost::current();
    const FrozenSurfaces* frozen = host ? host->frozenSurfaces() : nullptr;
    return frozen ? frozen->of(surface) : nullptr;
}

class ChannelReader {
public:
    ChannelReader(const SurfacePoint& p, LWMicropol& mp, const SurfaceTextures& textures,
                  const ResolvedSurface* resolved)
        : p_(p), mp_(mp), textures_(textures), resolved_(resolved) {}

    double plain(const char* name, double fallback = 0.0) const {
        return resolved_ ? resolved_->scalar(name, p_.time, fallback)
                         : p_.surface->scalar(name, p_.time, fallback);
    }
    int option(const char* name) const {
        return resolved_ ? resolved_->option(name, 0) : p_.surface->option(name, 0);
    }
    LWTextureID texture(const char* name) const {
        return resolved_ ? resolved_->texture(name) : textures_.find(*p_.surface, name);
    }
    // The channel's value passed through its texture, if it has one.
    double textured(const char* name, double fallback = 0.0) const {
        double v = plain(name, fallback);
        if (LWTextureID tex = texture(name)) {
            mp_.txVal = v;
            textureFunctionsTable()->evaluate(tex, &mp_, &v);
        }
        return v;
    }
    Vec3 colour() const {
        const SurfaceChannel* c =
            resolved_ ? resolved_->channel(sc::kBaseColor) : p_.surface->channel(sc::kBaseColor);
        double v[3] = {0.0, 0.0, 0.0};
        if (c)
            for (int i = 0; i < 3; ++i)
                v[i] = c->at(c->components == 3 ? i : 0, p_.time);
        if (LWTextureID tex = texture(sc::kBaseColor)) {
            mp_.txVal = 0.2989 * v[0] + 0.5866 * v[1] + 0.1144 * v[2];
            textureFunctionsTable()->evaluate(tex, &mp_, v);
        }
        return varnix::fromArray(v);
    }
    void bump(SurfaceSample& s) const {
        const double amplitude = plain(sc::kBump);
        LWTextureID tex = texture(sc::kBump);
        if (!tex || amplitude == 0.0) return;
        mp_.txVal = 0.0;
        double g[3] = {0.0, 0.0, 0.0};
        textureFunctionsTable()->gradient(tex, &mp_, g);
        const Vec3 grad = varnix::fromArray(g) * amplitude;
        if (grad == Vec3{}) return;
        s.normal = normalize(s.normal - grad);
        mp_.wNorm[0] = s.normal.x;
        mp_.wNorm[1] = s.normal.y;
        mp_.wNorm[2] = s.normal.z;
        mp_.cosine = -dot(varnix::fromArray(mp_.ray), s.normal);
    }

private:
    const SurfacePoint& p_;
    LWMicropol& mp_;
    const SurfaceTextures& textures_;
    const ResolvedSurface* resolved_;
};

// colour + (colour (x) mapColour - colour) * (weights * VertexColoring) over the four corners.
Vec3 vertexColoured(const SurfacePoint& p, const LWMicropol& mp, Vec3 colour, double amount) {
    const Surface& s = *p.surface;
    if (amount == 0.0 || s.vertexColorMap.empty() || !p.mesh || !mp.verts[0]) return colour;
    const VertexMap* map = p.mesh->findVertexMap(vmap_type::kRgb, s.vertexColorMap);
    if (!map || map->dimension < 3)
        map = p.mesh->findVertexMap(vmap_type::kRgba, s.vertexColorMap);
    if (!map || map->dimension < 3 || map->dimension > 4) return colour;
    Vec3 sum;
    double weights = 0.0;
    for (int k = 0; k < 4; ++k) {
        std::size_t point = 0;
        if (!fromElementHandle(mp.verts[k], p.mesh->points.size(), point)) continue;
        const std::vector<float>* v =
            p.polygon >= 0 ? map->value(static_cast<std::uint32_t>(point),
                                        static_cast<std::uint32_t>(p.polygon))
                           : map->value(static_cast<std::uint32_t>(point));
        if (!v) continue;
        const double w = mp.weights[k];
        sum = sum + Vec3{(*v)[0], (*v)[1], (*v)[2]} * w;
        weights += map->dimension == 4 ? w * (*v)[3] : w;
    }
    return colour + (mul(colour, sum) - colour) * (weights * amount);
}

} // namespace

SurfaceSample evaluateSurface(const SurfacePoint& p, LWMicropol& mp,
                              const SurfaceTextures& textures) {
    SurfaceSample s;
    s.distance = mp.rayLength;
    s.position = varnix::fromArray(mp.wPos);
    s.normal = varnix::fromArray(mp.wNorm);
    s.spotSize = mp.spotSize;
    s.spotSlope = p.spotSlope;
    s.object = p.object ? p.object->id : kNullItem;
    s.polygon = p.polygon;
    const ResolvedSurface* resolved = resolvedOf(p.surface);
    s.alphaOption = resolved ? resolved->option(sc::kAlphaOptions, 0)
                             : p.surface->option(sc::kAlphaOptions, 0);
    if (p.object && p.object->object.matte) {
        s.alpha = 1.0;
        s.colour = p.object->object.matteColor;
        s.luminosity = 1.0;
        s.ior = 1.0;
        s.diffuse = 0.0;
        s.exponent = 4.0;
        return s;
    }
    const ChannelReader read(p, mp, textures, resolved);
    read.bump(s);
    s.transparency = read.textured(sc::kTransparency);
    s.alpha = s.alphaOption == 1 ? read.plain(sc::kAlphaValue, 1.0) : 1.0 - s.transparency;
    s.colour = vertexColoured(p, mp, read.colour(), read.plain(sc::kVertexColoring));
    s.luminosity = read.textured(sc::kLuminosity);
    s.diffuse = read.textured(sc::kDiffuse, 1.0);
    s.specularity = read.textured(sc::kSpecularity);
    s.reflectivity = read.textured(sc::kReflectivity);
    s.translucency = read.textured(sc::kTranslucency);
    s.ior = read.textured(sc::kIor, 1.0);
    s.glossiness = read.textured(sc::kGlossiness, 0.4);
    s.exponent = varnix::specularExponent(s.glossiness);
    s.colorFilter = read.plain(sc::kColorFilter);
    s.colorHighlights = read.plain(sc::kColorHighlights);
    s.additiveTransparency = read.plain(sc::kAdditiveTransparency);
    s.diffuseSharpness = read.plain(sc::kDiffuseSharpness);
    const int reflection = read.option(sc::kReflectionOptions);
    const int refraction = read.option(sc::kRefractionOptions);
    s.reflectionTraced = reflection & 1;
    s.refractionTraced = refraction & 1;
    s.reflectionUsesImage = reflection & 2;
    s.refractionUsesImage = refraction & 2;
    s.reflectionSeamAngle = read.plain(sc::kReflectionSeamAngle);
    s.refractionSeamAngle = read.plain(sc::kRefractionSeamAngle);
    s.reflectionBlurring = read.plain(sc::kReflectionBlurring);
    if (const ServiceHost* host = ServiceHost::current()) {
        if (s.reflectionUsesImage)
            s.reflectionImage = surfaceImage(*host, *p.surface, SurfaceImage::Reflection);
        if (s.refractionUsesImage)
            s.refractionImage = surfaceImage(*host, *p.surface, SurfaceImage::Refraction);
    }
    s.refractionBlurring = read.plain(sc::kRefractionBlurring);
    return s;
}

} // namespace refhost::shading
