// Reference images: every example and the hand-made scenes of tests/data/reference_scenes/
// (every light type, fog, reflection and refraction, motion blur over several passes) rendered
// small, once through the module's volumetric handler (its pixel filter switched off) and once
// through its pixel filter, and compared with what is checked in under
// tests/data/reference_images/: the 8-bit picture (colour and alpha, rounded as the PNG output
// rounds them) to look at, and a digest of the whole float image (colour, alpha, depth).
//
// Both comparisons are exact. The 8-bit picture alone would miss most changes: a formula moved
// by one step of float precision changes a pixel by about 1e-8, and only about one value in
// 100,000 then crosses an 8-bit rounding step, so the float image is held bit for bit through its
// digest. That is a fair demand because renders are deterministic for any thread count and any
// build (the tree is compiled with -ffp-contract=off). A render that no longer matches is written
// beside the build (build/<preset>/reference-images/, as PNG and as float EXR) for inspection;
// when the change is meant, regenerate the references with scripts/update-reference-images.sh
// and look at the pictures before committing them.
#include <gtest/gtest.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/host/lwhandler.h"
#include "refhost/render/frame_renderer.h"
#include "refhost/render/image_output.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

const std::filesystem::path kReferenceScenes = kTestData / "reference_scenes";
const std::filesystem::path kReferenceImages = kTestData / "reference_images";
const std::filesystem::path kDigestFile = kReferenceImages / "float_digests.txt";
const std::filesystem::path kFreshImages = VARNIX_FRESH_IMAGES;
constexpr int kWidth = 160, kHeight = 120;
constexpr int kThreads = 2;

enum class Path { Volumetric, PixelFilter };

struct Case {
    const char* scene; // under examples/, or under tests/data/reference_scenes/ when `handMade`
    bool handMade;     // its objects then come from examples/ (the content directory)
    int frame;         // 0: the scene's current frame
};

// Every example, then the hand-made scenes. Each renders with the passes its camera asks for:
// depth_of_field.lws nine (the lens moves between them), the hand-made scenes five.
const Case kCases[] = {
    {"instancer_on_null.lws", false, 0},
    {"instancer_on_points.lws", false, 0},
    {"instancer_on_polygons.lws", false, 0},
    {"aiming.lws", false, 0},
    {"weight_maps.lws", false, 0},
    {"particles.lws", false, 30},
    {"textured.lws", false, 0},
    {"surface.lws", false, 0},
    {"demo.lws", false, 0},
    {"glass_and_mirror.lws", false, 0},
    {"depth_of_field.lws", false, 0},
    {"every_light.lws", true, 0},   // distant, point, spot, linear and area lights, all shadowed
    {"fog_and_glass.lws", true, 0}, // linear fog over refraction, a reflection image, reflection
    {"motion_blur.lws", true, 0},   // a moving, turning instance; realistic fog
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.scene;
}
void PrintTo(Path path, std::ostream* out) {
    *out << (path == Path::Volumetric ? "volumetric" : "pixel filter");
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

unsigned char to8Bit(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<unsigned char>(std::lround(v * 255.0f));
}

Picture pictureOf(const render::FrameImage& image) {
    Picture picture{image.width, image.height, std::vector<unsigned char>(image.rgba.size())};
    std::transform(image.rgba.begin(), image.rgba.end(), picture.rgba.begin(), to8Bit);
    return picture;
}

// FNV-1a over the bits of every colour, alpha and depth value, as 16 hexadecimal digits.
std::string digestOf(const render::FrameImage& image) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto add = [&h](float v) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            h ^= (bits >> shift) & 0xffu;
            h *= 0x100000001b3ull;
        }
    };
    std::for_each(image.rgba.begin(), image.rgba.end(), add);
    std::for_each(image.depth.begin(), image.depth.end(), add);
    std::ostringstream text;
    text << std::hex << h;
    return text.str();
}

// The case's frame at kWidth x kHeight with the scene's own passes, on kThreads threads.
render::FrameImage render(const Case& c, Path path) {
    const std::filesystem::path file = (c.handMade ? kReferenceScenes : kExamples) / c.scene;
    SessionOptions options = moduleOptions();
    if (c.handMade) options.contentDirectory = kExamples;
    Scene scene = loadScene(file, options);
    for (PluginEntry& entry : scene.plugins)
        if (entry.className == LWPIXELFILTER_HCLASS) entry.enabled = path == Path::PixelFilter;
    HostSession session(std::move(scene), file.string(), options);
    session.attachInstances();
    render::FrameRenderer renderer(session, {kWidth, kHeight, 0, kThreads});
    return renderer.render(c.frame ? c.frame : session.host().frame());
}

std::optional<Picture> readPng(const std::filesystem::path& file) {
    int width = 0, height = 0, channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
    if (!data) return std::nullopt;
    Picture picture{width, height,
                    std::vector<unsigned char>(data, data + std::size_t(width) * height * 4)};
    stbi_image_free(data);
    return picture;
}

void writePng(const std::filesystem::path& file, const Picture& picture) {
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(stbi_write_png(file.string().c_str(), picture.width, picture.height, 4,
                               picture.rgba.data(), picture.width * 4))
        << "cannot write " << file;
}

// Lines "name digest".
std::map<std::string, std::string> readDigests() {
    std::map<std::string, std::string> digests;
    std::ifstream in(kDigestFile);
    std::string name, digest;
    while (in >> name >> digest)
        digests[name] = digest;
    return digests;
}

void writeDigests(const std::map<std::string, std::string>& digests) {
    std::ofstream out(kDigestFile);
    for (const auto& [name, digest] : digests)
        out << name << ' ' << digest << '\n';
    ASSERT_TRUE(out.good()) << "cannot write " << kDigestFile;
}

std::string caseName(const Case& c, Path path) {
    return std::filesystem::path(c.scene).stem().string() +
           (path == Path::Volumetric ? "_volumetric" : "_pixel_filter");
}

class ReferenceImage : public ::testing::TestWithParam<std::tuple<Case, Path>> {};

TEST_P(ReferenceImage, MatchesTheCheckedInRender) {
    const auto& [c, path] = GetParam();
    const std::string name = caseName(c, path);
    const std::filesystem::path reference = kReferenceImages / (name + ".png");
    const render::FrameImage image = render(c, path);
    const Picture fresh = pictureOf(image);
    const std::string digest = digestOf(image);

    std::map<std::string, std::string> digests = readDigests();
    if (std::getenv("VARNIX_UPDATE_REFERENCE_IMAGES")) {
        writePng(reference, fresh);
        digests[name] = digest;
        writeDigests(digests);
        return;
    }

    const std::string what = std::string(c.scene) + " through the " +
                             (path == Path::Volumetric ? "volumetric handler" : "pixel filter");
    const std::filesystem::path inspect = kFreshImages / name;
    std::filesystem::remove(inspect.string() + ".png");
    std::filesystem::remove(inspect.string() + ".exr");
    const std::string regenerate =
        "; if the change is meant, regenerate with scripts/update-reference-images.sh";
    const std::optional<Picture> expected = readPng(reference);
    if (!expected || expected->width != fresh.width || expected->height != fresh.height) {
        writePng(inspect.string() + ".png", fresh);
        FAIL() << what << ": no " << fresh.width << " x " << fresh.height << " picture "
               << reference << "; the fresh render is " << inspect.string() << ".png" << regenerate;
    }

    int differing = 0, worst = 0;
    for (std::size_t p = 0; p < fresh.rgba.size(); p += 4) {
        int pixelWorst = 0;
        for (std::size_t ch = 0; ch < 4; ++ch)
            pixelWorst = std::max(pixelWorst,
                                  std::abs(int(fresh.rgba[p + ch]) - int(expected->rgba[p + ch])));
        differing += pixelWorst > 0;
        worst = std::max(worst, pixelWorst);
    }
    if (differing > 0 || digests[name] != digest) {
        writePng(inspect.string() + ".png", fresh);
        render::writeImage(inspect.string() + ".exr", image, true);
    }
    EXPECT_EQ(differing, 0) << what << ": " << differing << " of " << fresh.width * fresh.height
                            << " pixels differ from " << reference << ", by up to " << worst
                            << "/255; the fresh render is " << inspect.string() << ".png"
                            << regenerate;
    EXPECT_EQ(digests[name], digest)
        << what << ": the float image (colour, alpha, depth) differs from the reference render"
        << (differing == 0 ? " by less than one 8-bit step everywhere" : "") << " (" << kDigestFile
        << "); the fresh render is " << inspect.string() << ".exr" << regenerate;
}

INSTANTIATE_TEST_SUITE_P(ReferenceImages, ReferenceImage,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Path::Volumetric, Path::PixelFilter)),
                         [](const auto& test) {
                             return caseName(std::get<0>(test.param), std::get<1>(test.param));
                         });

} // namespace
} // namespace refhost::e2e
