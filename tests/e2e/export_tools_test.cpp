// `varnix export` checked by tools others wrote: the Khronos glTF Validator finds no error in the
// export of any example, and three.js in a headless Chromium, drawing the export from its own
// camera, covers the pixels `varnix render` covers (the two coverage masks agree on at least 95 %
// of the pixels either covers). The tools come from npm (into the build tree, once) and Debian
// (Chromium, through scripts/install-deps.sh); without them the tests skip and say why. With
// VARNIX_EXPORT_SHOTS set to a folder, each screenshot and the render it was compared with are
// left there.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <stb_image.h>

#include "refhost/formats/lws_reader.h"
#include "refhost/formats/lws_writer.h"
#include "refhost/render/frame_renderer.h"
#include "refhost/render/image_output.h"
#include "tests/e2e/e2e_support.h"

extern char** environ;

namespace refhost::e2e {
namespace {

const std::filesystem::path kToolSources = VARNIX_GLTF_TOOL_SOURCES; // package.json, scripts
const std::filesystem::path kTools = VARNIX_GLTF_TOOLS;              // where npm installs them

const std::vector<std::string> kExampleScenes = {"instancer_on_null.lws",
                                                 "instancer_on_points.lws",
                                                 "instancer_on_polygons.lws",
                                                 "aiming.lws",
                                                 "weight_maps.lws",
                                                 "particles.lws",
                                                 "textured.lws",
                                                 "surface.lws",
                                                 "demo.lws",
                                                 "glass_and_mirror.lws",
                                                 "depth_of_field.lws"};

bool hasCommand(const std::string& name) {
    return runProgram("sh", {"-c", "command -v " + name}).exitCode == 0;
}

std::string lastLines(const std::string& text, std::size_t lines = 5) {
    std::size_t at = text.size();
    for (std::size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n)
        at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

// Installs the validator and three.js under kTools unless they are there; returns why not, or
// nothing when they are ready. Several test processes may call it at once: npm runs under a lock.
std::string installTools() {
    if (!hasCommand("npm"))
        return "npm is not installed (bash scripts/install-deps.sh installs it)";
    std::filesystem::create_directories(kTools);
    const std::filesystem::path manifest = kTools / "package.json";
    const std::string wanted = readFile(kToolSources / "package.json");
    const bool installed = std::filesystem::exists(manifest) && readFile(manifest) == wanted &&
                           std::filesystem::exists(kTools / "node_modules/gltf-validator") &&
                           std::filesystem::exists(kTools / "node_modules/three");
    if (installed) return {};
    const ToolRun npm = runProgram(
        "flock", {(kTools / ".install-lock").string(), "sh", "-c",
                  "cd \"$0\" && cp \"$1\" package.json && timeout 300 npm install --no-audit "
                  "--no-fund --loglevel=error",
                  kTools.string(), (kToolSources / "package.json").string()});
    if (npm.exitCode != 0)
        return "npm could not install gltf-validator and three from the registry: " +
               lastLines(npm.err + npm.out);
    return {};
}

// A static file server for one folder on a free port of 127.0.0.1, run by Python's http.server
// and stopped (by its process id) when this goes.
class FileServer {
public:
    explicit FileServer(const std::filesystem::path& folder) {
        port_ = freePort();
        const std::string port = std::to_string(port_), dir = folder.string();
        std::vector<const char*> argv = {"python3",     "-m",        "http.server",
                                         port.c_str(),  "--bind",    "127.0.0.1",
                                         "--directory", dir.c_str(), nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "python3", &files, nullptr, const_cast<char**>(argv.data()),
                         environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
        for (int tries = 0; pid_ > 0 && tries < 100 && !answers(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~FileServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    bool running() const { return pid_ > 0 && answers(); }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    static int freePort() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        socklen_t size = sizeof a;
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
        close(s);
        return ntohs(a.sin_port);
    }
    bool answers() const {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(port_);
        const bool ok = connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
        close(s);
        return ok;
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

// Where the browser test leaves each pair of pictures for a person to compare
// ($VARNIX_EXPORT_SHOTS; none when unset).
std::filesystem::path shotFolder() {
    const char* folder = std::getenv("VARNIX_EXPORT_SHOTS");
    return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

std::vector<bool> renderedCoverage(const std::filesystem::path& scene, int width, int height) {
    HostSession session(loadLws(scene), scene.string(), moduleOptions());
    session.attachInstances();
    render::FrameRenderer renderer(session, {width, height, 1, 2});
    const render::FrameImage image = renderer.render(session.host().frame());
    if (const std::filesystem::path keep = shotFolder(); !keep.empty())
        writeFile(keep / (scene.stem().string() + "_varnix_render.png"), render::encodePng(image));
    std::vector<bool> mask(static_cast<std::size_t>(width) * height);
    for (std::size_t p = 0; p < mask.size(); ++p)
        mask[p] = image.rgba[4 * p + 3] > 0.5f;
    return mask;
}

// The alpha of a screenshot as a mask, or an empty one when it cannot be read at that size.
std::vector<bool> screenshotCoverage(const std::filesystem::path& png, int width, int height) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(png.string().c_str(), &w, &h, &channels, 4);
    std::vector<bool> mask;
    if (pixels && w == width && h == height) {
        mask.resize(static_cast<std::size_t>(w) * h);
        for (std::size_t p = 0; p < mask.size(); ++p)
            mask[p] = pixels[4 * p + 3] > 127;
    }
    stbi_image_free(pixels);
    return mask;
}

TEST(ExportTools, TheKhronosValidatorFindsNoErrorInTheExportOfAnyExample) {
    if (const std::string why = installTools(); !why.empty()) GTEST_SKIP() << why;
    ScratchFolder folder;
    std::vector<std::string> files;
    for (const std::string& scene : kExampleScenes) {
        // A name with a space: the .gltf names its buffer file by URI.
        const std::string stem = std::filesystem::path(scene).stem().string() + " export";
        for (const char* extension : {".glb", ".gltf"}) {
            const std::string out = (folder / (stem + extension)).string();
            const ToolRun run = runTool({"export", (kExamples / scene).string(), "-o", out});
            ASSERT_EQ(run.exitCode, 0) << scene << ": " << run.err;
            files.push_back(out);
        }
    }
    // The baked demo: its tint map becomes vertex colours.
    const ToolRun bake =
        runTool({"bake", (kExamples / "demo.lws").string(), "-o", (folder / "baked.lws").string()});
    ASSERT_EQ(bake.exitCode, 0) << bake.err;
    const ToolRun bakedExport =
        runTool({"export", (folder / "baked.lws").string(), "-o", (folder / "baked.glb").string()});
    ASSERT_EQ(bakedExport.exitCode, 0) << bakedExport.err;
    files.push_back((folder / "baked.glb").string());

    // A scene with nothing in it still makes a valid file.
    const Scene bare;
    writeFile(folder / "bare.lws", writeLws(bare));
    const ToolRun run =
        runTool({"export", (folder / "bare.lws").string(), "-o", (folder / "bare.glb").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    files.push_back((folder / "bare.glb").string());

    // Node finds the validator from the script's folder.
    std::filesystem::create_directory_symlink(kTools / "node_modules", folder / "node_modules");
    std::filesystem::copy_file(kToolSources / "validate.mjs", folder / "validate.mjs");
    std::vector<std::string> arguments{(folder / "validate.mjs").string()};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const ToolRun validator = runProgram("node", arguments);
    EXPECT_EQ(validator.exitCode, 0) << validator.out << validator.err;
}

TEST(ExportTools, ThreeJsInChromiumCoversThePixelsTheRendererCovers) {
    if (const std::string why = installTools(); !why.empty()) GTEST_SKIP() << why;
    if (!hasCommand("chromium"))
        GTEST_SKIP() << "chromium is not installed (bash scripts/install-deps.sh installs it)";
    if (!hasCommand("python3")) GTEST_SKIP() << "python3 is not installed";
    // Chromium draws nothing into a window much smaller than this.
    constexpr int kWidth = 320, kHeight = 240;
    ScratchFolder folder;
    std::filesystem::create_directory_symlink(kTools / "node_modules", folder / "node_modules");
    std::filesystem::copy_file(kToolSources / "view.html", folder / "view.html");
    const FileServer server(folder.path());
    ASSERT_TRUE(server.running()) << "python3 -m http.server did not start";

    for (const std::string& scene : kExampleScenes) {
        SCOPED_TRACE(scene);
        const std::string stem = std::filesystem::path(scene).stem().string();
        const ToolRun run = runTool(
            {"export", (kExamples / scene).string(), "-o", (folder / (stem + ".glb")).string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::filesystem::path shot = folder / (stem + ".png");
        std::vector<std::string> chromium = {
            "120",
            "chromium",
            "--headless",
            "--disable-gpu",
            "--use-angle=swiftshader",
            "--enable-unsafe-swiftshader",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--no-first-run",
            "--user-data-dir=" + (folder / ("profile-" + stem)).string(),
            "--window-size=" + std::to_string(kWidth) + "," + std::to_string(kHeight),
            "--default-background-color=00000000",
            "--virtual-time-budget=30000",
            "--screenshot=" + shot.string(),
            server.url("view.html?file=" + stem + ".glb&w=" + std::to_string(kWidth) +
                       "&h=" + std::to_string(kHeight))};
        // Chromium's sandbox cannot start as root.
        if (geteuid() == 0) chromium.insert(chromium.begin() + 2, "--no-sandbox");
        const ToolRun browser = runProgram("timeout", chromium);
        ASSERT_EQ(browser.exitCode, 0) << lastLines(browser.err);

        if (const std::filesystem::path keep = shotFolder(); !keep.empty())
            std::filesystem::copy_file(shot, keep / (stem + "_three_js.png"),
                                       std::filesystem::copy_options::overwrite_existing);
        const std::vector<bool> seen = screenshotCoverage(shot, kWidth, kHeight);
        ASSERT_FALSE(seen.empty()) << "no screenshot of " << kWidth << "x" << kHeight;
        const std::vector<bool> rendered = renderedCoverage(kExamples / scene, kWidth, kHeight);
        std::size_t both = 0, either = 0;
        for (std::size_t p = 0; p < seen.size(); ++p) {
            both += seen[p] && rendered[p];
            either += seen[p] || rendered[p];
        }
        ASSERT_GT(either, 0u);
        EXPECT_GE(static_cast<double>(both) / static_cast<double>(either), 0.95)
            << both << " of " << either << " covered pixels covered by both (screenshot "
            << std::count(seen.begin(), seen.end(), true) << ", render "
            << std::count(rendered.begin(), rendered.end(), true) << ")";
    }
}

} // namespace
} // namespace refhost::e2e
