// End to end: the built module draws its preview into the reference host's viewport for every
// example scene, and the varnix tool writes the pictures.
#include "refhost/viewport/scene_preview.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "refhost/formats/lws_reader.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/scene/scene_transform.h"
#include "refhost/session/session_error.h"
#include "refhost/viewport/draw_recorder.h"
#include "refhost/viewport/picture_canvas.h"

namespace refhost {
namespace {

namespace fs = std::filesystem;

const fs::path kModule = VARNIX_MODULE_PATH;
const fs::path kTool = VARNIX_TOOL_PATH;
const fs::path kExamples = VARNIX_EXAMPLES;

class Scratch {
public:
    Scratch() {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("varnix_preview_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int runTool(const std::string& arguments) {
    const std::string command = "\"" + kTool.string() + "\" --module \"" + kModule.string() +
                                "\" " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every Varnix instancer of the scene with its preview set to `previewType`: the value of its
// "PREV" block is replaced, or a block is added when it has none.
void setPreviewType(Scene& scene, int previewType) {
    static const std::regex prev(R"(\{ PREV\s+1229870166\s+-?[0-9]+)");
    const std::string block = "{ PREV\n    1229870166\n    " + std::to_string(previewType);
    for (ItemType type : {ItemType::Object, ItemType::Light, ItemType::Camera})
        for (const std::unique_ptr<Item>& item : scene.items(type))
            for (PluginEntry& entry : item->plugins) {
                if (entry.className != "CustomObjHandler" || entry.serverName != "Varnix") continue;
                if (std::regex_search(entry.savedData, prev)) {
                    entry.savedData = std::regex_replace(entry.savedData, prev, block);
                    continue;
                }
                const std::size_t plug = entry.savedData.find("{ PLUG");
                ASSERT_NE(plug, std::string::npos);
                entry.savedData.insert(plug + 6, "\n  " + block + "\n  }");
            }
}

struct Circle {
    double x, y;
};

std::vector<Circle> svgCircles(const std::string& svg) {
    static const std::regex circle(R"re(<circle cx="([-0-9.]+)" cy="([-0-9.]+)")re");
    std::vector<Circle> found;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), circle);
         it != std::sregex_iterator(); ++it)
        found.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    return found;
}

bool hasCircleAt(const std::vector<Circle>& circles, double x, double y) {
    for (const Circle& c : circles)
        if (std::abs(c.x - x) < 0.02 && std::abs(c.y - y) < 0.02) return true;
    return false;
}

class ExamplePreview : public ::testing::TestWithParam<const char*> {};

TEST_P(ExamplePreview, ShowsEveryInstanceWhereTheModulePutsIt) {
    const fs::path path = kExamples / GetParam();
    Scene scene = loadLws(path);
    setPreviewType(scene, 1); // the examples ship with the preview off
    SessionOptions options;
    options.modulePath = kModule.string();
    HostSession session(std::move(scene), path.string(), options);
    session.attachInstances();

    // The same instancers drawn into recorders: their origin points are the instances' places.
    std::vector<std::array<double, 3>> origins;
    for (AttachedPlugin& plugin : session.plugins()) {
        if (plugin.instance.kind() != HandlerKind::CustomObject) continue;
        ASSERT_EQ(plugin.instance.newTime(session.host().frame(), session.host().time()), nullptr);
        DrawRecorder recorder;
        plugin.instance.evaluateCustomObject(&recorder.access());
        for (const DrawCall& call : recorder.calls())
            if (call.op == DrawOp::Point) origins.push_back(call.points.at(0));
    }
    ASSERT_FALSE(origins.empty());

    const ViewportImage image = previewImage(session, {});
    const Scratch scratch;
    writeSvg(image, scratch / "view.svg");
    writePng(image, scratch / "view.png");
    const std::string svg = readFile(scratch / "view.svg");
    const std::vector<Circle> circles = svgCircles(svg);
    EXPECT_EQ(circles.size(), origins.size());
    EXPECT_EQ(readFile(scratch / "view.png").substr(1, 3), "PNG");

    // Through the scene camera, as the host's camera view shows it.
    const Scene& s = session.scene();
    const Item& camera = *s.item(s.currentCamera);
    const CameraProperties& c = camera.camera;
    const ViewProjection projection = ViewProjection::camera(
        *worldMatrix(s, camera.id, session.host().time()), c.zoomFactor,
        c.frameWidth * c.pixelAspect / c.frameHeight, image.width, image.height);
    for (std::size_t k = 0; k < origins.size(); k += std::max<std::size_t>(1, origins.size() / 5)) {
        const auto xy = projection.project({origins[k][0], origins[k][1], origins[k][2]});
        ASSERT_TRUE(xy);
        EXPECT_TRUE(hasCircleAt(circles, (*xy)[0], (*xy)[1])) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplePreview,
                         ::testing::Values("demo.lws", "instancer_on_null.lws",
                                           "instancer_on_points.lws", "instancer_on_polygons.lws"));

// The instances of the points example sit on the grid object's points: an independent check of
// where the preview draws them, from the scene alone.
TEST(ExamplePreviewPlaces, PointInstancesSitOnTheGridPoints) {
    const fs::path path = kExamples / "instancer_on_points.lws";
    Scene scene = loadLws(path);
    setPreviewType(scene, 1);
    const Item* grid = nullptr;
    for (const std::unique_ptr<Item>& item : scene.items(ItemType::Object))
        if (!item->plugins.empty()) grid = item.get();
    ASSERT_NE(grid, nullptr);
    const MeshLayer& layer = *grid->object.mesh->layer(grid->object.layer);
    SessionOptions options;
    options.modulePath = kModule.string();
    HostSession session(std::move(scene), path.string(), options);
    session.attachInstances();
    const ViewportImage image = previewImage(session, {});
    ASSERT_FALSE(image.points.empty());
    EXPECT_LE(image.points.size(), layer.points.size()); // at most one per point (density)

    const Scene& s = session.scene();
    const double time = session.host().time();
    const Matrix34 world = *worldMatrix(s, grid->id, time);
    const Item& camera = *s.item(s.currentCamera);
    const CameraProperties& c = camera.camera;
    const ViewProjection projection = ViewProjection::camera(
        *worldMatrix(s, camera.id, time), c.zoomFactor,
        c.frameWidth * c.pixelAspect / c.frameHeight, image.width, image.height);
    std::vector<Circle> gridPoints;
    for (const MeshPoint& p : layer.points)
        if (const auto xy = projection.project(applyPoint(world, {p.x, p.y, p.z})))
            gridPoints.push_back({(*xy)[0], (*xy)[1]});
    for (const ImagePoint& p : image.points)
        EXPECT_TRUE(hasCircleAt(gridPoints, p.x, p.y)) << p.x << ", " << p.y;
}

// A PNG is drawn straight into its pixels as the module draws, keeping no lines: the pixels are
// those of the picture whose lines are kept (bounding boxes draw lines only, so the order of
// lines and points cannot differ).
TEST(PreviewStreaming, PixelsDrawnStraightAreThoseOfTheKeptPicture) {
    const fs::path path = kExamples / "demo.lws";
    Scene scene = loadLws(path);
    setPreviewType(scene, 2);
    SessionOptions options;
    options.modulePath = kModule.string();
    HostSession session(std::move(scene), path.string(), options);
    session.attachInstances();
    for (ViewKind view : {ViewKind::Camera, ViewKind::Top}) {
        PreviewOptions preview;
        preview.view = view;
        preview.width = 320;
        preview.height = 200;
        const ViewportImage kept = previewImage(session, preview);
        ASSERT_GT(kept.lines.size(), 100u);
        RasterCanvas straight(320, 200, kViewportBackground);
        drawPreview(session, preview, straight);
        EXPECT_EQ(straight.take(), rasterize(kept));
    }
}

// The camera's frame size obeys the limit a size asked for does: refused, never allocated.
TEST(PreviewStreaming, AFrameSizeAboveTheLimitIsRefused) {
    SceneBuilder builder;
    builder.camera("Camera");
    Scene scene = builder.build();
    scene.item(scene.currentCamera)->camera.frameWidth = 65536;
    scene.item(scene.currentCamera)->camera.frameHeight = 65536;
    try {
        previewSize(scene, {}, "huge.lws");
        ADD_FAILURE() << "a 65536 x 65536 picture was accepted";
    } catch (const SessionError& e) {
        EXPECT_NE(std::string(e.what()).find("huge.lws: the camera's frame size 65536 x 65536 is "
                                             "above the preview's limit of 16384"),
                  std::string::npos)
            << e.what();
    }
    PreviewOptions sized;
    sized.width = 160;
    sized.height = 120;
    EXPECT_EQ(previewSize(scene, sized, "huge.lws"), (std::pair{160, 120}));
}

TEST(PreviewTool, WritesSvgAndPngAndNamesTheFileOnFailure) {
    const Scratch scratch;
    const std::string scene = "\"" + (kExamples / "instancer_on_points.lws").string() + "\"";
    EXPECT_EQ(runTool("preview " + scene + " -o \"" + (scratch / "a.svg").string() +
                      "\" --view top --size 320x200 --frame 1 --selected"),
              0);
    EXPECT_NE(readFile(scratch / "a.svg").find("width=\"320\" height=\"200\""), std::string::npos);
    EXPECT_EQ(runTool("preview " + scene + " -o \"" + (scratch / "a.png").string() + "\""), 0);
    EXPECT_EQ(readFile(scratch / "a.png").substr(1, 3), "PNG");

    // A bad picture type, a bad size and a missing scene fail and leave nothing behind.
    EXPECT_EQ(runTool("preview " + scene + " -o \"" + (scratch / "a.bmp").string() + "\""), 1);
    EXPECT_NE(
        runTool("preview " + scene + " -o \"" + (scratch / "b.svg").string() + "\" --size 0x10"),
        0);
    EXPECT_EQ(runTool("preview \"" + (scratch / "none.lws").string() + "\" -o \"" +
                      (scratch / "c.svg").string() + "\""),
              1);
    // A frame size no picture can have fails with the scene named, not with an allocation failure.
    {
        std::ofstream(scratch / "huge.lws")
            << "LWSC\n5\n\nAddCamera 30000000\nFrameSize 65536 65536\n";
        const std::string command = "\"" + kTool.string() + "\" --module \"" + kModule.string() +
                                    "\" preview \"" + (scratch / "huge.lws").string() + "\" -o \"" +
                                    (scratch / "d.png").string() + "\" 2>\"" +
                                    (scratch / "err").string() + "\"";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
        const std::string err = readFile(scratch / "err");
        EXPECT_NE(err.find("huge.lws"), std::string::npos) << err;
        EXPECT_EQ(err.find("bad_alloc"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(scratch / "d.png"));
    }
    EXPECT_FALSE(fs::exists(scratch / "a.bmp"));
    EXPECT_FALSE(fs::exists(scratch / "b.svg"));
    EXPECT_FALSE(fs::exists(scratch / "c.svg"));
}

} // namespace
} // namespace refhost
