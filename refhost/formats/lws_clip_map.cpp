#include "refhost/formats/lws_clip_map.h"

#include <array>
#include <charconv>
#include <cstring>
#include <numbers>

#include "refhost/formats/format_error.h"

namespace refhost::lws {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

struct ProjectionName {
    TextureProjection projection;
    const char* name;
};
constexpr std::array<ProjectionName, 6> kProjections{{
    {TextureProjection::Planar, "Planar Image Map"},
    {TextureProjection::Cylindrical, "Cylindrical Image Map"},
    {TextureProjection::Spherical, "Spherical Image Map"},
    {TextureProjection::Cubic, "Cubic Image Map"},
    {TextureProjection::Front, "Front Projection Image Map"},
    {TextureProjection::UV, "UV Image Map"},
}};

enum Flag : int { kX = 1, kY = 2, kZ = 4, kWorld = 8, kNegative = 16, kBlending = 32 };

std::string num(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string vec(const std::array<double, 3>& v, double scale = 1.0) {
    return num(v[0] * scale) + " " + num(v[1] * scale) + " " + num(v[2] * scale);
}

double number(const LwsLines& in, const std::vector<std::string_view>& t, std::size_t i) {
    return in.number(LwsLines::arg(in, t, i, "value"));
}

std::array<double, 3> triple(const LwsLines& in, const std::vector<std::string_view>& t,
                             double scale = 1.0) {
    return {number(in, t, 1) * scale, number(in, t, 2) * scale, number(in, t, 3) * scale};
}

TextureWrap wrap(const LwsLines& in, const std::vector<std::string_view>& t, std::size_t i) {
    return static_cast<TextureWrap>(in.integer(LwsLines::arg(in, t, i, "wrap mode"), 0, 3));
}

// Procedural parameters are kept as the object format keeps them: big-endian floats.
std::vector<std::uint8_t> floatBytes(const std::vector<double>& values) {
    std::vector<std::uint8_t> out;
    for (double v : values) {
        const float f = static_cast<float>(v);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<std::uint8_t>(bits >> s));
    }
    return out;
}

std::vector<double> floatsOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<double> out;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const std::uint32_t bits = (std::uint32_t{bytes[i]} << 24) |
                                   (std::uint32_t{bytes[i + 1]} << 16) |
                                   (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
        float f;
        std::memcpy(&f, &bits, sizeof f);
        out.push_back(f);
    }
    return out;
}

TextureLayer newClipMap(const std::string& kind) {
    TextureLayer layer;
    layer.channel = "ClipMap";
    layer.kind = TextureLayer::Kind::Procedural;
    layer.procedure = kind;
    for (const ProjectionName& p : kProjections) {
        if (kind != p.name) continue;
        layer.kind = TextureLayer::Kind::Image;
        layer.projection = p.projection;
        layer.procedure.clear();
    }
    return layer;
}

void textureStatement(LwsLines& in, const std::vector<std::string_view>& t, TextureLayer& l) {
    const std::string_view k = t[0];
    if (k == "TextureImage") {
        std::string path = in.rest(1);
        l.imagePath = path == "(none)" ? std::string() : path;
    } else if (k == "TextureFlags") {
        const long long bits = in.integer(LwsLines::arg(in, t, 1, "flags"), 0, 0xFFFF);
        l.axis = bits & kX ? 0 : (bits & kY ? 1 : (bits & kZ ? 2 : l.axis));
        l.mapping.worldCoordinates = (bits & kWorld) != 0;
        l.invert = (bits & kNegative) != 0;
        l.pixelBlending = (bits & kBlending) != 0;
    } else if (k == "TextureSize") {
        l.mapping.size = triple(in, t);
    } else if (k == "TextureCenter") {
        l.mapping.center = triple(in, t);
    } else if (k == "TextureRotation") {
        l.mapping.rotation = triple(in, t, kDegrees);
    } else if (k == "TextureFalloff") {
        l.mapping.falloffType = TextureFalloff::Cubic;
        l.mapping.falloff = triple(in, t);
    } else if (k == "TextureWrap") {
        l.wrapU = wrap(in, t, 1);
        l.wrapV = wrap(in, t, 2);
    } else if (k == "TextureWrapAmount") {
        l.wrapWidth = number(in, t, 1);
        l.wrapHeight = number(in, t, 2);
    } else if (k == "TextureUVMap") {
        l.uvMap = in.rest(1);
    } else if (k == "TextureValue") {
        const double v = number(in, t, 1);
        l.value = {v, v, v};
    } else if (k == "TextureOpacity") {
        l.opacity = number(in, t, 1);
    } else if (k == "TextureParams") {
        std::vector<double> values;
        for (std::size_t i = 1; i < t.size(); ++i)
            values.push_back(in.number(t[i]));
        l.procedureData = floatBytes(values);
    }
}

} // namespace

bool ClipMapReader::statement(LwsLines& in, const std::vector<std::string_view>& t, Item* object) {
    const std::string_view k = t[0];
    if (k == "ClipMap") {
        owner_ = object;
        if (object) {
            std::string kind = in.rest(1);
            if (kind.empty()) in.fail("ClipMap without a texture kind");
            object->object.clipMap = newClipMap(kind);
        }
        in.next();
        return true;
    }
    if (k.substr(0, 7) == "Texture" && owner_) {
        if (owner_ == object && object->object.clipMap)
            textureStatement(in, t, *object->object.clipMap);
        in.next();
        return true;
    }
    owner_ = nullptr;
    return false;
}

std::vector<std::string> clipMapLines(const ObjectProperties& object) {
    std::vector<std::string> out;
    if (!object.clipMap) return out;
    const TextureLayer& l = *object.clipMap;
    // Only image maps and named procedurals have a statement form.
    if (l.kind != TextureLayer::Kind::Image && l.procedure.empty()) return out;
    std::string kind = l.procedure;
    if (l.kind == TextureLayer::Kind::Image)
        for (const ProjectionName& p : kProjections)
            if (p.projection == l.projection) kind = p.name;
    auto oneLine = [](const std::string& s, const char* what) -> const std::string& {
        if (s.find_first_of("\r\n") != std::string::npos)
            throw FormatError("", "", std::string(what) + " '" + s + "' holds a line break");
        return s;
    };
    out.push_back("ClipMap " + oneLine(kind, "clip map kind"));
    if (l.kind == TextureLayer::Kind::Image)
        out.push_back("TextureImage " + (l.imagePath.empty()
                                             ? std::string("(none)")
                                             : oneLine(l.imagePath, "clip map image")));
    const int axisBit = l.axis == 0 ? kX : (l.axis == 1 ? kY : kZ);
    out.push_back("TextureFlags " +
                  std::to_string(axisBit | (l.mapping.worldCoordinates ? kWorld : 0) |
                                 (l.invert ? kNegative : 0) | (l.pixelBlending ? kBlending : 0)));
    out.push_back("TextureSize " + vec(l.mapping.size));
    out.push_back("TextureCenter " + vec(l.mapping.center));
    out.push_back("TextureRotation " + vec(l.mapping.rotation, 1.0 / kDegrees));
    const auto& f = l.mapping.falloff;
    if (f[0] != 0.0 || f[1] != 0.0 || f[2] != 0.0) out.push_back("TextureFalloff " + vec(f));
    if (l.kind == TextureLayer::Kind::Image) {
        out.push_back("TextureWrap " + std::to_string(static_cast<int>(l.wrapU)) + " " +
                      std::to_string(static_cast<int>(l.wrapV)));
        out.push_back("TextureWrapAmount " + num(l.wrapWidth) + " " + num(l.wrapHeight));
        if (!l.uvMap.empty()) out.push_back("TextureUVMap " + oneLine(l.uvMap, "UV map name"));
    } else {
        out.push_back("TextureValue " + num(l.value[0]));
        if (!l.procedureData.empty()) {
            std::string params = "TextureParams";
            for (double v : floatsOf(l.procedureData))
                params += " " + num(v);
            out.push_back(params);
        }
    }
    out.push_back("TextureOpacity " + num(l.opacity));
    return out;
}

} // namespace refhost::lws
