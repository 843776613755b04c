// An object's clip map in scene files: the `ClipMap` statement that names the texture's kind, and
// the `Texture…` statements after it that describe it (the layout older scene files use for item
// textures). The statements follow the object's other statements:
//
//   ClipMap <kind>               "Planar Image Map", "Cylindrical Image Map", "Spherical Image
//                                Map", "Cubic Image Map", "Front Projection Image Map",
//                                "UV Image Map", or a procedural's name ("Checkerboard",
//                                "Fractal Noise"; other names are kept and cut nothing)
//   TextureImage <path>          the image (resolved like object files); "(none)" for none
//   TextureFlags <bits>          1, 2, 4: X, Y or Z axis; 8 world coordinates; 16 negative
//                                (inverted); 32 pixel blending
//   TextureSize <x> <y> <z>      metres
//   TextureCenter <x> <y> <z>    metres
//   TextureRotation <h> <p> <b>  degrees
//   TextureFalloff <x> <y> <z>   fraction of opacity lost per metre (cubic)
//   TextureWrap <u> <v>          0 reset, 1 repeat, 2 mirror, 3 edge
//   TextureWrapAmount <w> <h>    repeats around a cylinder or sphere
//   TextureUVMap <name>          the UV map of "UV Image Map"
//   TextureValue <v>             a procedural's value where its pattern is on
//   TextureOpacity <o>           0..1
//   TextureParams <a> <b> <c>    a procedural's parameters (procedural_texture.h)
//
// Texture statements the reader does not know (older files write velocity and others) are
// skipped, as are texture statements outside a clip map. A malformed number is an error naming
// the line. The clip map's value starts from 0 and the renderer cuts where it is 0.5 or more.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "refhost/formats/lws_lines.h"
#include "refhost/scene/item.h"

namespace refhost::lws {

class ClipMapReader {
public:
    // Reads the current line when it is a clip-map statement of `object` (the object whose
    // statements are being read, null outside objects) and moves past it; false (nothing read)
    // for any other statement, which also ends the clip map.
    bool statement(LwsLines& in, const std::vector<std::string_view>& tokens, Item* object);

private:
    Item* owner_ = nullptr; // the object whose clip map the texture statements describe
};

// The statements that write `object`'s clip map; empty when it has none (or one that is neither an
// image map nor a named procedural, which the statements cannot express).
std::vector<std::string> clipMapLines(const ObjectProperties& object);

} // namespace refhost::lws
