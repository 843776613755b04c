// The texture of one surface channel (or of an object's clip map): its layers decoded and their
// images loaded once, then evaluated at micro-polygons by any number of render threads at once
// without locks (a built ChannelTexture is immutable).
//
// Evaluation: the layers are applied in file order to the channel value (one component for
// scalar channels, three for "BaseColor"). Each enabled layer yields a value t and an effective
// opacity a = opacity * (image alpha or procedural mask) * falloff, clamped to 0..1, and blends:
//   Normal: v + (t - v) a        Additive: v + t a          Subtractive: v - t a
//   Multiply: v + (v t - v) a    Difference: v + (|v - t| - v) a
//   Divide: v + (v / t - v) a (components with t = 0 are left alone)
//   Alpha and texture displacement blend as Normal.
// An image layer's t is its colour (colour channels) or its luminance 0.299 R + 0.587 G +
// 0.114 B (scalar channels); a procedural layer's t is its VALU value. Inverted layers use
// 1 - t (images) or 1 - mask (procedurals). Layers without an image, with an unsupported
// procedure, of gradient or shader kind, with a zero size, or whose point falls outside a Reset
// image contribute nothing. The coverage is 1 - the product of (1 - a) over the layers.
//
// Image lookups are filtered as the layer asks: bilinearly between pixels with pixel blending
// (PIXB), else the nearest pixel; with texture antialiasing (AAST) they are also prefiltered
// over the spot the ray covers (MIP levels chosen by the micro-polygon's spotSize, measured in
// the image along two directions across the surface, times the antialiasing strength), so a
// far or grazing image shows its average instead of aliasing. For UV-mapped layers the spot is
// measured by how fast the map's coordinates change between the micro-polygon's corners.
//
// Positions: object coordinates are the micro-polygon's oPos (the undeformed position), world
// coordinates its wPos. UV layers read the named TXUV map of the mesh the object renders with
// (frozen subdivision patches included) at the micro-polygon's four corners and weights,
// per-polygon (VMAD) values first.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/host/lwtxtr.h"
#include "refhost/scene/item_id.h"
#include "refhost/scene/object_mesh.h"
#include "refhost/scene/texture_layer.h"
#include "refhost/textures/mip_chain.h"
#include "refhost/textures/procedural_texture.h"
#include "refhost/textures/texture_image.h"

namespace refhost {

// A decoded layer with what evaluation needs ready: its image (with its MIP levels when the
// layer antialiases), its procedure and its rotation.
struct PreparedLayer {
    TextureLayer layer;
    const TextureImage* image = nullptr; // null: no image (the layer contributes nothing)
    std::shared_ptr<const MipChain> mips; // the image's levels; null unless `layer.antialias`
    ProceduralTexture procedure;
    std::array<double, 9> toTexture{1, 0, 0, 0, 1, 0, 0, 0, 1}; // inverse rotation, row-major
};

// The mesh an object item renders with, for UV lookups.
struct UvMesh {
    std::shared_ptr<const MeshLayer> mesh;
};

class ChannelTexture {
public:
    // `color`: three components ("BaseColor"), else one. `meshes`: the render mesh of every
    // object item that may be shaded with this texture, by item ID.
    ChannelTexture(std::string channel, bool color, std::vector<PreparedLayer> layers,
                   std::map<ItemId, UvMesh> meshes);

    const std::string& channel() const { return channel_; }
    bool isColor() const { return color_; }
    const std::vector<PreparedLayer>& layers() const { return layers_; }

    // Passes `value` (one or three components) through the layers at `mp`; returns the coverage
    // in 0..1. `value` may be null: only the coverage is computed.
    double evaluate(const LWMicropol& mp, double* value) const;
    // Gradient (per metre, world space) of the texture's scalar value at `mp`, starting from
    // mp.txVal (the luminance of the result for colour textures): central differences over a
    // step of half the spot size, at least 1e-4 m. UV-mapped layers are fixed to the surface and
    // have no gradient.
    void gradient(const LWMicropol& mp, double grad[3]) const;

private:
    // The layer's value and opacity at `mp`; false when it contributes nothing.
    bool layerValue(const PreparedLayer& p, const LWMicropol& mp, std::array<double, 3>& t,
                    double& alpha) const;
    // The UV map's (u, 1 - v) at `mp`; with `perMetre`, also how fast u and v change across the
    // surface (per metre of world space, the steepest rate between the micro-polygon's corners).
    bool uvAt(const TextureLayer& layer, const LWMicropol& mp, double& u, double& v,
              std::array<double, 2>* perMetre = nullptr) const;
    double scalarAt(const LWMicropol& mp) const;

    std::string channel_;
    bool color_ = false;
    std::vector<PreparedLayer> layers_;
    std::map<ItemId, UvMesh> meshes_;
};

// Prepares a decoded layer: its inverse rotation and procedure; the image is set by the caller.
PreparedLayer prepareLayer(TextureLayer layer, const TextureImage* image);

} // namespace refhost
