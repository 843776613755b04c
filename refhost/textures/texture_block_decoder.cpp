#include "refhost/textures/texture_block_decoder.h"

#include "refhost/formats/byte_cursor.h"
#include "refhost/formats/lwo2_surface.h"
#include "refhost/scene/four_cc.h"
#include "refhost/scene/surface.h"

namespace refhost {

namespace {

// Sub-chunks with a two-byte size, padded to even lengths.
template <typename F> void forEachSubChunk(ByteCursor& in, F&& f) {
    while (!in.atEnd()) {
        std::uint32_t id = in.id4();
        std::uint16_t size = in.u2();
        const std::string name =
            in.chunk().empty() ? fourCCText(id) : in.chunk() + "/" + fourCCText(id);
        ByteCursor sub = in.sub(size, name, true);
        f(id, sub);
    }
}

std::array<double, 3> vec12(ByteCursor& in) {
    std::array<double, 3> v{};
    for (double& c : v)
        c = in.f4();
    return v;
}

// A U2 enumeration value checked against its range.
int enumValue(ByteCursor& in, int last, const char* what) {
    const std::size_t at = in.offset();
    const int v = in.u2();
    if (v > last) in.failAt(at, std::string("unknown ") + what + " " + std::to_string(v));
    return v;
}

void readHeader(TextureLayer& layer, ByteCursor& header) {
    layer.ordinal = header.s0();
    forEachSubChunk(header, [&](std::uint32_t id, ByteCursor& sub) {
        if (id == fourCC("CHAN")) {
            layer.channel = lwo2::textureChannelName(sub.id4());
        } else if (id == fourCC("ENAB")) {
            layer.enabled = sub.u2() != 0;
        } else if (id == fourCC("OPAC")) {
            layer.blend = static_cast<TextureBlend>(enumValue(sub, 7, "blend type"));
            layer.opacity = sub.f4();
        } else if (id == fourCC("NEGA")) {
            layer.invert = sub.u2() != 0;
        } else if (id == fourCC("AXIS")) {
            layer.displacementAxis = enumValue(sub, 2, "axis");
        }
    });
}

void readMapping(TextureMapping& m, ByteCursor& in) {
    forEachSubChunk(in, [&](std::uint32_t id, ByteCursor& sub) {
        if (id == fourCC("CNTR")) {
            m.center = vec12(sub);
        } else if (id == fourCC("SIZE")) {
            m.size = vec12(sub);
        } else if (id == fourCC("ROTA")) {
            m.rotation = vec12(sub);
        } else if (id == fourCC("OREF")) {
            m.referenceObject = sub.s0();
        } else if (id == fourCC("FALL")) {
            m.falloffType = static_cast<TextureFalloff>(enumValue(sub, 4, "falloff type"));
            m.falloff = vec12(sub);
        } else if (id == fourCC("CSYS")) {
            m.worldCoordinates = enumValue(sub, 1, "coordinate system") == 1;
        }
    });
}

void readBody(TextureLayer& layer, std::uint32_t id, ByteCursor& sub) {
    if (id == fourCC("TMAP")) {
        readMapping(layer.mapping, sub);
    } else if (id == fourCC("PROJ")) {
        layer.projection = static_cast<TextureProjection>(enumValue(sub, 5, "projection"));
    } else if (id == fourCC("AXIS")) {
        layer.axis = enumValue(sub, 2, "axis");
    } else if (id == fourCC("IMAG")) {
        layer.clipIndex = sub.vx();
    } else if (id == fourCC("WRAP")) {
        layer.wrapU = static_cast<TextureWrap>(enumValue(sub, 3, "wrap mode"));
        layer.wrapV = static_cast<TextureWrap>(enumValue(sub, 3, "wrap mode"));
    } else if (id == fourCC("WRPW")) {
        layer.wrapWidth = sub.f4();
    } else if (id == fourCC("WRPH")) {
        layer.wrapHeight = sub.f4();
    } else if (id == fourCC("VMAP")) {
        layer.uvMap = sub.s0();
    } else if (id == fourCC("AAST")) {
        layer.antialias = (sub.u2() & 1) != 0;
        layer.antialiasStrength = sub.f4();
    } else if (id == fourCC("PIXB")) {
        layer.pixelBlending = (sub.u2() & 1) != 0;
    } else if (id == fourCC("VALU")) {
        // One value for scalar channels, three for colours.
        layer.value[0] = sub.f4();
        if (sub.remaining() >= 8) {
            layer.value[1] = sub.f4();
            layer.value[2] = sub.f4();
        } else {
            layer.value[1] = layer.value[2] = layer.value[0];
        }
    } else if (id == fourCC("FUNC")) {
        layer.procedure = sub.s0();
        layer.procedureData = sub.bytes(sub.remaining());
    }
}

} // namespace

TextureLayer decodeTextureLayer(const TextureBlock& block, const std::string& surface,
                                std::size_t layerNumber) {
    ByteCursor in(block.data,
                  "surface \"" + surface + "\", texture layer " + std::to_string(layerNumber));
    TextureLayer layer;
    const std::uint32_t type = in.id4();
    const std::uint16_t headerSize = in.u2();
    ByteCursor header = in.sub(headerSize, fourCCText(type), true);
    if (type == fourCC("IMAP"))
        layer.kind = TextureLayer::Kind::Image;
    else if (type == fourCC("PROC"))
        layer.kind = TextureLayer::Kind::Procedural;
    else if (type == fourCC("GRAD"))
        layer.kind = TextureLayer::Kind::Gradient;
    else if (type == fourCC("SHDR"))
        layer.kind = TextureLayer::Kind::Shader;
    readHeader(layer, header);
    if (layer.channel.empty()) layer.channel = block.channel;
    forEachSubChunk(in, [&](std::uint32_t id, ByteCursor& sub) { readBody(layer, id, sub); });
    return layer;
}

} // namespace refhost
