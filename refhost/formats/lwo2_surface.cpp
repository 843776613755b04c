#include "refhost/formats/lwo2_surface.h"

#include <array>
#include <cmath>
#include <utility>

#include "refhost/formats/format_error.h"
#include "refhost/scene/four_cc.h"

namespace refhost::lwo2 {

namespace {

namespace sc = surface_channel;

// Channels stored as a float followed by an envelope index.
struct EnvelopedChannel {
    std::uint32_t code;
    const char* name;
};
constexpr std::array<EnvelopedChannel, 17> kEnvelopedChannels{{
    {fourCC("DIFF"), sc::kDiffuse},
    {fourCC("LUMI"), sc::kLuminosity},
    {fourCC("SPEC"), sc::kSpecularity},
    {fourCC("REFL"), sc::kReflectivity},
    {fourCC("TRAN"), sc::kTransparency},
    {fourCC("TRNL"), sc::kTranslucency},
    {fourCC("GLOS"), sc::kGlossiness},
    {fourCC("SHRP"), sc::kDiffuseSharpness},
    {fourCC("BUMP"), sc::kBump},
    {fourCC("RIND"), sc::kIor},
    {fourCC("RBLR"), sc::kReflectionBlurring},
    {fourCC("TBLR"), sc::kRefractionBlurring},
    {fourCC("CLRH"), sc::kColorHighlights},
    {fourCC("CLRF"), sc::kColorFilter},
    {fourCC("ADTR"), sc::kAdditiveTransparency},
    {fourCC("RSAN"), sc::kReflectionSeamAngle},
    {fourCC("TSAN"), sc::kRefractionSeamAngle},
}};

struct OptionChannel {
    std::uint32_t code;
    const char* name;
};
constexpr std::array<OptionChannel, 3> kOptionChannels{{
    {fourCC("SIDE"), sc::kSidedness},
    {fourCC("RFOP"), sc::kReflectionOptions},
    {fourCC("TROP"), sc::kRefractionOptions},
}};

constexpr std::array<EnvelopedChannel, 10> kTextureChannels{{
    {fourCC("COLR"), sc::kBaseColor},
    {fourCC("DIFF"), sc::kDiffuse},
    {fourCC("LUMI"), sc::kLuminosity},
    {fourCC("SPEC"), sc::kSpecularity},
    {fourCC("GLOS"), sc::kGlossiness},
    {fourCC("REFL"), sc::kReflectivity},
    {fourCC("TRAN"), sc::kTransparency},
    {fourCC("RIND"), sc::kIor},
    {fourCC("TRNL"), sc::kTranslucency},
    {fourCC("BUMP"), sc::kBump},
}};

void setEnveloped(Surface& s, const char* name, double value, std::uint32_t envelope) {
    s.setScalar(name, value);
    s.channel(name)->envelopeIndex = envelope;
}

// Sub-chunks of a BLOK header or a SURF, each with a two-byte size.
template <typename F> void forEachSubChunk(ByteCursor& in, F&& f) {
    while (!in.atEnd()) {
        std::size_t at = in.offset();
        std::uint32_t id = in.id4();
        std::uint16_t size = in.u2();
        ByteCursor sub = in.sub(size, fourCCText(id), true);
        f(id, sub, at);
    }
}

} // namespace

std::string textureChannelName(std::uint32_t code) {
    for (const auto& c : kTextureChannels)
        if (c.code == code) return c.name;
    return fourCCText(code);
}

std::uint32_t textureChannelCode(const std::string& name) {
    for (const auto& c : kTextureChannels)
        if (name == c.name) return c.code;
    if (name.size() == 4) {
        char s[5] = {name[0], name[1], name[2], name[3], 0};
        return fourCC(s);
    }
    return fourCC("COLR");
}

void decodeBlockHeader(TextureBlock& block, ByteCursor in) {
    std::uint32_t type = in.id4();
    std::uint16_t size = in.u2();
    ByteCursor header = in.sub(size, fourCCText(type), true);
    block.blockType = type;
    block.ordinal = header.s0();
    forEachSubChunk(header, [&](std::uint32_t id, ByteCursor& sub, std::size_t) {
        if (id == fourCC("CHAN"))
            block.channel = textureChannelName(sub.id4());
        else if (id == fourCC("ENAB"))
            block.enabled = sub.u2() != 0;
    });
}

Surface readSurface(ByteCursor& in) {
    std::string name = in.s0();
    Surface s = Surface::withDefaults(name);
    in.s0(); // source surface: LightWave's own templates, not a model of ours
    forEachSubChunk(in, [&](std::uint32_t id, ByteCursor& sub, std::size_t) {
        if (id == fourCC("COLR")) {
            float r = sub.f4(), g = sub.f4(), b = sub.f4();
            s.setColor(sc::kBaseColor, r, g, b);
            s.channel(sc::kBaseColor)->envelopeIndex = sub.atEnd() ? 0 : sub.vx();
            return;
        }
        for (const auto& c : kEnvelopedChannels) {
            if (c.code != id) continue;
            float v = sub.f4();
            setEnveloped(s, c.name, v, sub.atEnd() ? 0 : sub.vx());
            return;
        }
        for (const auto& c : kOptionChannels) {
            if (c.code != id) continue;
            s.options[c.name] = sub.u2();
            return;
        }
        if (id == fourCC("SMAN")) {
            s.setScalar(sc::kSmoothingAngle, sub.f4());
        } else if (id == fourCC("ALPH")) {
            s.options[sc::kAlphaOptions] = sub.u2();
            s.setScalar(sc::kAlphaValue, sub.f4());
        } else if (id == fourCC("VCOL")) {
            float v = sub.f4();
            setEnveloped(s, sc::kVertexColoring, v, sub.vx());
            s.vertexColorMapType = sub.id4();
            s.vertexColorMap = sub.s0();
        } else if (id == fourCC("RIMG")) {
            s.reflectionClip = sub.vx();
        } else if (id == fourCC("TIMG")) {
            s.refractionClip = sub.vx();
        } else if (id == fourCC("BLOK")) {
            TextureBlock block;
            decodeBlockHeader(block, sub); // a copy: errors name the file's own offsets
            block.data = sub.bytes(sub.remaining());
            s.blocks.push_back(std::move(block));
        }
        // Every other sub-chunk (node graphs, versions, ...) is not modelled and skipped.
    });
    return s;
}

void writeSurface(ByteSink& out, const Surface& s) {
    out.s0(s.name);
    out.s0("");
    if (const SurfaceChannel* c = s.channel(sc::kBaseColor)) {
        out.begin(fourCC("COLR"), true);
        for (int i = 0; i < 3; ++i)
            out.f4(static_cast<float>(c->value[i]));
        out.vx(c->envelopeIndex);
        out.end();
    }
    for (const auto& e : kEnvelopedChannels) {
        const SurfaceChannel* c = s.channel(e.name);
        if (!c) continue;
        out.begin(e.code, true);
        out.f4(static_cast<float>(c->value[0]));
        out.vx(c->envelopeIndex);
        out.end();
    }
    for (const auto& o : kOptionChannels) {
        auto it = s.options.find(o.name);
        if (it == s.options.end()) continue;
        out.begin(o.code, true);
        out.u2(static_cast<std::uint16_t>(it->second));
        out.end();
    }
    if (const SurfaceChannel* c = s.channel(sc::kSmoothingAngle)) {
        out.begin(fourCC("SMAN"), true);
        out.f4(static_cast<float>(c->value[0]));
        out.end();
    }
    const SurfaceChannel* alpha = s.channel(sc::kAlphaValue);
    if (alpha || s.options.count(sc::kAlphaOptions)) {
        out.begin(fourCC("ALPH"), true);
        out.u2(static_cast<std::uint16_t>(s.option(sc::kAlphaOptions)));
        out.f4(alpha ? static_cast<float>(alpha->value[0]) : 1.0f);
        out.end();
    }
    if (!s.vertexColorMap.empty()) {
        const SurfaceChannel* c = s.channel(sc::kVertexColoring);
        out.begin(fourCC("VCOL"), true);
        out.f4(c ? static_cast<float>(c->value[0]) : 1.0f);
        out.vx(c ? c->envelopeIndex : 0);
        out.id4(s.vertexColorMapType ? s.vertexColorMapType : fourCC("RGB "));
        out.s0(s.vertexColorMap);
        out.end();
    }
    for (const auto& [code, clip] : {std::pair{fourCC("RIMG"), s.reflectionClip},
                                     std::pair{fourCC("TIMG"), s.refractionClip}}) {
        if (clip == 0) continue;
        out.begin(code, true);
        out.vx(clip);
        out.end();
    }
    for (const TextureBlock& b : s.blocks) {
        out.begin(fourCC("BLOK"), true);
        if (!b.data.empty()) {
            out.bytes(b.data);
        } else {
            out.begin(b.blockType ? b.blockType : fourCC("SHDR"), true);
            out.s0(b.ordinal.empty() ? std::string("\x80") : b.ordinal);
            out.begin(fourCC("CHAN"), true);
            out.id4(textureChannelCode(b.channel));
            out.end();
            out.begin(fourCC("ENAB"), true);
            out.u2(b.enabled ? 1 : 0);
            out.end();
            out.end();
        }
        out.end();
    }
}

Envelope decodeEnvelope(ByteCursor in) {
    Envelope env;
    std::vector<Key> keys;
    Behavior pre = Behavior::Constant, post = Behavior::Constant;
    forEachSubChunk(in, [&](std::uint32_t id, ByteCursor& sub, std::size_t at) {
        if (id == fourCC("PRE ") || id == fourCC("POST")) {
            int code = sub.u2();
            Behavior b;
            if (!behaviorFromCode(code, b))
                sub.failAt(at, "unknown envelope behaviour " + std::to_string(code));
            (id == fourCC("PRE ") ? pre : post) = b;
        } else if (id == fourCC("KEY ")) {
            Key k;
            k.time = sub.f4();
            k.value = sub.f4();
            keys.push_back(k);
        } else if (id == fourCC("SPAN")) {
            if (keys.empty()) sub.failAt(at, "SPAN before any KEY");
            std::uint32_t type = sub.id4();
            std::array<double, 4> p{};
            for (std::size_t i = 0; i < p.size() && sub.remaining() >= 4; ++i)
                p[i] = sub.f4();
            Key& k = keys.back();
            if (type == fourCC("TCB "))
                k = Key::tcb(k.time, k.value, p[0], p[1], p[2]);
            else if (type == fourCC("HERM"))
                k = Key::hermite(k.time, k.value, p[0], p[1], SpanType::Hermite);
            else if (type == fourCC("BEZI"))
                k = Key::hermite(k.time, k.value, p[0], p[1], SpanType::Bezier);
            else if (type == fourCC("BEZ2"))
                k = Key::bezier2D(k.time, k.value, p[0], p[1], p[2], p[3]);
            else if (type == fourCC("LINE"))
                k = Key::linear(k.time, k.value);
            else if (type == fourCC("STEP"))
                k = Key::stepped(k.time, k.value);
        }
    });
    for (const Key& k : keys)
        env.setKey(k);
    env.setBehaviors(pre, post);
    return env;
}

void attachEnvelopes(ObjectMesh& mesh, const std::string& file) {
    auto find = [&](std::uint32_t index) -> const ObjectEnvelope* {
        for (const ObjectEnvelope& e : mesh.envelopes)
            if (e.index == index) return &e;
        return nullptr;
    };
    for (Surface& s : mesh.surfaces) {
        for (auto& [name, channel] : s.channels) {
            if (channel.envelopeIndex == 0) continue;
            for (int i = 0; i < channel.components; ++i) {
                const ObjectEnvelope* e =
                    find(channel.envelopeIndex + static_cast<std::uint32_t>(i));
                if (!e) continue;
                ByteCursor in(e->data, file);
                channel.envelopes[i] = decodeEnvelope(
                    in.sub(e->data.size(), "ENVL " + std::to_string(e->index), false));
            }
        }
    }
}

bool shaderFunction(const TextureBlock& block, std::string& server,
                    std::vector<std::uint8_t>& data) {
    try {
        ByteCursor in(block.data, "");
        in.id4(); // the header: type, ordinal, channel, ...
        in.skip(in.u2());
        if (in.offset() % 2 != 0 && !in.atEnd()) in.skip(1);
        while (!in.atEnd()) {
            std::uint32_t id = in.id4();
            std::uint16_t size = in.u2();
            ByteCursor sub = in.sub(size, fourCCText(id), true);
            if (id != fourCC("FUNC")) continue;
            server = sub.s0();
            data = sub.bytes(sub.remaining());
            return true;
        }
    } catch (const FormatError&) {
    }
    return false;
}

void replaceShaderFunction(TextureBlock& block, const std::vector<std::uint8_t>& data) {
    ByteCursor in(block.data, "");
    in.id4(); // the header, copied as it is
    in.skip(in.u2());
    if (in.offset() % 2 != 0 && !in.atEnd()) in.skip(1);
    const auto rawUpTo = [&](std::size_t from, std::size_t to) {
        return std::vector<std::uint8_t>(block.data.begin() + static_cast<std::ptrdiff_t>(from),
                                         block.data.begin() + static_cast<std::ptrdiff_t>(to));
    };
    ByteSink out;
    out.bytes(rawUpTo(0, in.offset()));
    bool replaced = false;
    while (!in.atEnd()) {
        const std::size_t start = in.offset();
        const std::uint32_t id = in.id4();
        const std::uint16_t size = in.u2();
        ByteCursor sub = in.sub(size, fourCCText(id), true);
        if (id != fourCC("FUNC") || replaced) {
            out.bytes(rawUpTo(start, in.offset()));
            continue;
        }
        out.begin(fourCC("FUNC"), true);
        out.s0(sub.s0());
        out.bytes(data);
        out.end();
        replaced = true;
    }
    if (!replaced) throw FormatError("", "shader block", "no FUNC sub-chunk");
    block.data = out.take();
}

TextureBlock makeShaderBlock(const std::string& server, const std::vector<std::uint8_t>& data,
                             const std::string& ordinal) {
    ByteSink out;
    out.begin(fourCC("SHDR"), true);
    out.s0(ordinal);
    out.begin(fourCC("CHAN"), true);
    out.id4(fourCC("COLR"));
    out.end();
    out.begin(fourCC("ENAB"), true);
    out.u2(1);
    out.end();
    out.end();
    out.begin(fourCC("FUNC"), true);
    out.s0(server);
    out.bytes(data);
    out.end();
    TextureBlock block;
    block.data = out.take();
    decodeBlockHeader(block, ByteCursor(block.data, ""));
    return block;
}

} // namespace refhost::lwo2
