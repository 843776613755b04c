// Image-map maths: projections from texture space to image coordinates, wrap modes and filtered
// image lookups, with or without MIP levels. Pure functions; no host state.
//
// Texture space is the layer's space: (position - centre), turned back by the layer's rotation and
// divided by its size, so one unit is one layer size. Image coordinates (u, v) run from 0 at the
// image's left and top edges to 1 at its right and bottom edges. Conventions of the projections:
//   planar along Z: u = x + 0.5, v = 0.5 - y   (the image faces +Z, upright)
//   planar along X: u = z + 0.5, v = 0.5 - y
//   planar along Y: u = x + 0.5, v = 0.5 + z   (seen from above, -Z at the top)
//   cylindrical around axis A (with the other two axes B, C in cyclic order A, B, C):
//       u = (atan2(C, B) / 2pi + 0.5) * wrapWidth, v = 0.5 - A
//   spherical around A: u as cylindrical, v = (0.5 - asin(A / |p|) / pi) * wrapHeight
//   cubic: planar along the dominant axis of the normal in texture space
//   UV: (u, 1 - v) of the UV map, since UV maps count v upwards.
#pragma once

#include <array>
#include <optional>

#include "refhost/scene/texture_layer.h"
#include "refhost/textures/mip_chain.h"
#include "refhost/textures/texture_image.h"

namespace refhost {

struct ImageCoordinates {
    double u = 0.0, v = 0.0;
};

// Projects the texture-space point `p` for `layer`'s projection (all but UV); `normal` (texture
// space, any length) is used by cubic projection only.
ImageCoordinates projectPoint(const TextureLayer& layer, const std::array<double, 3>& p,
                              const std::array<double, 3>& normal);

// A pixel index `i` of a row or column of `n` pixels brought inside by `mode`: Repeat wraps,
// Mirror reflects at every edge, Edge and Reset clamp.
int wrapIndex(int i, int n, TextureWrap mode);

// The image's colour and alpha at (u, v) (TextureImage::pixel values, filtered in double
// precision): nothing when a Reset direction leaves 0..1; otherwise
// bilinear filtering between the four pixels around the point (pixel centres at (i + 0.5) / n),
// or the nearest pixel without `bilinear`; pixels outside the image follow the wrap modes.
std::optional<std::array<double, 4>> sampleImage(const TextureImage& image, ImageCoordinates uv,
                                                 TextureWrap wrapU, TextureWrap wrapV,
                                                 bool bilinear);

// The same lookup prefiltered over a spot `footprint` pixels of the full-size image wide (MIP
// mapping): the level whose pixels are about that wide, log2(footprint) (level 0 for a footprint
// of a pixel or less, the 1 x 1 level at most). With `bilinear` the two levels around it are each
// filtered bilinearly and blended by the fraction (trilinear); without it the nearest pixel of
// the nearest level. Nothing when a Reset direction leaves 0..1.
std::optional<std::array<double, 4>> sampleImageFiltered(const MipChain& mips, ImageCoordinates uv,
                                                         double footprint, TextureWrap wrapU,
                                                         TextureWrap wrapV, bool bilinear);

} // namespace refhost
