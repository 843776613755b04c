// Bad render input is refused with a message naming the scene line or the output, and no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "refhost/formats/format_error.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/render/render_job.h"

namespace refhost::render {
namespace {

struct BadLine {
    const char* line;
    const char* message;
    int at = 6; // the line named
};

class BadSceneLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadSceneLine, NamesTheLine) {
    const std::string text = std::string("LWSC\n3\n\nAddCamera\nAddLight\n") + GetParam().line + "\n";
    try {
        readLws(text, "bad.lws", nullptr);
        FAIL() << "accepted: " << GetParam().line;
    } catch (const FormatError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("bad.lws"), std::string::npos) << what;
        EXPECT_NE(what.find("line " + std::to_string(GetParam().at) + ":"), std::string::npos)
            << what;
        EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Render, BadSceneLine,
    ::testing::Values(BadLine{"FrameSize 0 480", "out of range"},
                      BadLine{"FrameSize 16385 16", "out of range"},
                      BadLine{"FrameSize 16384 16384", "above the limit"},
                      BadLine{"AASamples 0", "out of range"},
                      BadLine{"AASamples 100000", "out of range"},
                      BadLine{"ZoomFactor 0", "zoom factor must be above 0"},
                      BadLine{"ZoomFactor -2", "zoom factor must be above 0"},
                      BadLine{"ZoomFactor nan", "is not a number"},
                      BadLine{"LightColor 1 inf 1", "is not a number"},
                      BadLine{"FogMaxDistance nan", "is not a number"},
                      BadLine{"LightType 7", "unknown light type 7"},
                      BadLine{"RayRecursionLimit 0", "out of range"},
                      BadLine{"RayRecursionLimit 1000", "out of range"},
                      BadLine{"BlurLength 2", "blur length"},
                      BadLine{"LensFStop 1e-30", "f-stop must be at least 0.01"},
                      BadLine{"ZoomFactor 1e38", "beyond the limit of 1e+15"},
                      BadLine{"LightIntensity (envelope)\n{ Envelope\n  1\n  Key 1e38 0 0 0 0 0 0 "
                              "0 0\n}",
                              "value 1e38 is beyond the limit", 9},
                      BadLine{"RayTraceEffects 16", "out of range"},
                      BadLine{"RayTraceEffects -1", "out of range"},
                      BadLine{"FogMinDistance 5\nFogMaxDistance 1",
                              "fog minimum distance 5 is above its maximum distance 1", 7},
                      BadLine{"FogMaxDistance 1\nFogMinDistance 5",
                              "fog minimum distance 5 is above its maximum distance 1", 7}));

TEST(RenderJob, MissingOutputFolderIsRefusedBeforeRendering) {
    RenderJob job;
    job.scene = "/nonexistent/scene.lws";
    job.output = std::filesystem::temp_directory_path() / "varnix_no_such_folder" / "out.png";
    try {
        runRenderJob(job);
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(job.output));
}


} // namespace
} // namespace refhost::render
