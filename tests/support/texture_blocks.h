// Shared by the texture and render tests: texture blocks written as the object format writes
// them, tiny images in a temporary folder, and neutral micro-polygons.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "framework/host/lwtxtr.h"
#include "refhost/formats/byte_sink.h"
#include "refhost/formats/lwo2_surface.h"
#include "refhost/scene/four_cc.h"
#include "refhost/scene/surface.h"

namespace refhost::test {

// What a test block holds; every field has the object format's default.
struct BlockFields {
    // Picks the branch in makeBlock: IMAP writes the image chunks, and any other type writes VALU
    // and FUNC instead. Fields of the branch not taken are ignored, so setting `procedure` on an
    // IMAP block changes nothing.
    std::uint32_t type = fourCC("IMAP");
    // Only "COLR" is written as COLR; every other string comes out as BUMP.
    std::string channel = "COLR";
    bool enabled = true;
    int blend = 0;
    float opacity = 1.0f;
    bool invert = false;
    std::array<float, 3> center{0, 0, 0}, size{1, 1, 1}, rotation{0, 0, 0};
    int csys = 0;
    int projection = 0, axis = 2;
    std::uint32_t clip = 1;
    int wrapU = 1, wrapV = 1;
    float wrapW = 1.0f, wrapH = 1.0f;
    std::string uvMap;
    bool pixelBlending = true;
    bool antialias = false; // AAST written only when set
    // Has no effect unless `antialias` is set, as both go into the same chunk.
    float antialiasStrength = 1.0f;
    std::string procedure = "Checkerboard";
    // Written one after another with no count, so the chunk's length is all that tells a one-value
    // block from a three-value one.
    std::vector<float> value{1.0f};
    std::vector<float> procedureParams;
};

// Writes the bare components only. Where the format wants an envelope index after the vector, the
// caller adds it.
inline void floats(ByteSink& out, const std::array<float, 3>& v) {
    for (float f : v)
        out.f4(f);
}

// The BLOK content (header first) for `s`, with its header decoded into the block.
inline TextureBlock makeBlock(const BlockFields& s) {
    ByteSink out;
    out.begin(s.type, true);
    out.s0("\x80");
    out.begin(fourCC("CHAN"), true);
    out.id4(fourCC(s.channel == "COLR" ? "COLR" : "BUMP"));
    out.end();
    out.begin(fourCC("ENAB"), true);
    out.u2(s.enabled ? 1 : 0);
    out.end();
    out.begin(fourCC("OPAC"), true);
    out.u2(static_cast<std::uint16_t>(s.blend));
    out.f4(s.opacity);
    // Envelope index 0 means the value is not animated; the same holds for every vx(0) below.
    out.vx(0);
    out.end();
    out.begin(fourCC("NEGA"), true);
    out.u2(s.invert ? 1 : 0);
    out.end();
    // The second end in a row closes the header opened with `s.type`. TMAP and the chunks after it
    // are its siblings, not part of it.
    out.end();
    out.begin(fourCC("TMAP"), true);
    out.begin(fourCC("CNTR"), true);
    floats(out, s.center);
    out.vx(0);
    out.end();
    out.begin(fourCC("SIZE"), true);
    floats(out, s.size);
    out.vx(0);
    out.end();
    out.begin(fourCC("ROTA"), true);
    floats(out, s.rotation);
    out.vx(0);
    out.end();
    out.begin(fourCC("CSYS"), true);
    out.u2(static_cast<std::uint16_t>(s.csys));
    out.end();
    out.end();
    if (s.type == fourCC("IMAP")) {
        out.begin(fourCC("PROJ"), true);
        out.u2(static_cast<std::uint16_t>(s.projection));
        out.end();
        out.begin(fourCC("AXIS"), true);
        out.u2(static_cast<std::uint16_t>(s.axis));
        out.end();
        out.begin(fourCC("IMAG"), true);
        out.vx(s.clip);
        out.end();
        out.begin(fourCC("WRAP"), true);
        out.u2(static_cast<std::uint16_t>(s.wrapU));
        out.u2(static_cast<std::uint16_t>(s.wrapV));
        out.end();
        out.begin(fourCC("WRPW"), true);
        out.f4(s.wrapW);
        out.vx(0);
        out.end();
        out.begin(fourCC("WRPH"), true);
        out.f4(s.wrapH);
        out.vx(0);
        out.end();
        // An empty name leaves the chunk out altogether rather than writing an empty string.
        if (!s.uvMap.empty()) {
            out.begin(fourCC("VMAP"), true);
            out.s0(s.uvMap);
            out.end();
        }
        out.begin(fourCC("PIXB"), true);
        out.u2(s.pixelBlending ? 1 : 0);
        out.end();
        if (s.antialias) {
            out.begin(fourCC("AAST"), true);
            out.u2(1);
            out.f4(s.antialiasStrength);
            out.end();
        }
    } else {
        out.begin(fourCC("VALU"), true);
        for (float v : s.value)
            out.f4(v);
        out.end();
        out.begin(fourCC("FUNC"), true);
        out.s0(s.procedure);
        for (float p : s.procedureParams)
            out.f4(p);
        out.end();
    }
    TextureBlock block;
    // The bytes must be in the block before the header is decoded, because the cursor reads from
    // the block's own data.
    block.data = out.take();
    lwo2::decodeBlockHeader(block, ByteCursor(block.data, ""));
    return block;
}

// A micro-polygon at object and world position `p` with neutral transforms.
inline LWMicropol micropolAt(std::array<double, 3> p, std::array<double, 3> normal = {0, 0, 1}) {
    LWMicropol mp{};
    for (int i = 0; i < 3; ++i) {
        mp.oPos[i] = mp.wPos[i] = p[static_cast<std::size_t>(i)];
        mp.gNorm[i] = mp.wNorm[i] = normal[static_cast<std::size_t>(i)];
        mp.oScl[i] = 1.0;
        // Steps of 4 hit elements 0, 4 and 8, the diagonal of a 3x3 matrix. The rest are zero from
        // the initialiser, so both transforms are the identity, which fits object and world
        // position being equal.
        mp.oXfrm[i * 4] = mp.wXfrm[i * 4] = 1.0;
    }
    mp.cosine = 1.0;
    return mp;
}

// A temporary folder of the test's own, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // Needs a running test, since gtest gives null here outside one. The path depends only on
        // suite and test name, so a second TempFolder in the same test would wipe the first one's
        // files.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("varnix_textures_" + std::string(info->test_suite_name()) + "_" + info->name());
        // Clears what an aborted earlier run may have left behind.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code the removal reports failure instead of throwing, which in a
        // destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

    // Writes an 8-bit PNG (rows top to bottom) and answers its path.
    std::filesystem::path png(const std::string& name, int w, int h, int channels,
                              const std::vector<std::uint8_t>& pixels) const {
        std::filesystem::path p = path_ / name;
        // Lets `name` contain subfolders, such as "maps/a.png".
        std::filesystem::create_directories(p.parent_path());
        // Rows are tightly packed, so `pixels` must hold w * h * channels bytes: a 2 x 2 RGB image
        // takes 12, with a stride of 6. A failed write marks the test as failed, but the path is
        // still returned.
        EXPECT_TRUE(
            stbi_write_png(p.string().c_str(), w, h, channels, pixels.data(), w * channels));
        return p;
    }

private:
    std::filesystem::path path_;
};

} // namespace refhost::test
