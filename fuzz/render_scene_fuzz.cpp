// Renders a tiny image (16 x 12, one pass, two threads) from the input as scene text, with the
// module in-process: the reference host's renderer drives the module's instancers, volumetric
// handler, pixel filter and tint shader exactly as `varnix render` does. The seeds
// (fuzz/corpus/render) hold an instancer, a light with ray-traced shadows, reflection and
// refraction on, the pixel filter and tinted objects, so mutations start from all of them.
//
// Object paths find the example objects by file name (painted_cube.lwo carries the tint shader);
// any other name finds a small cube. Whatever the input, the scene is refused with a message or
// rendered; nothing may crash, hang or read out of bounds, and no rendered value may be NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/module_descriptor.h"
#include "refhost/formats/format_error.h"
#include "refhost/formats/lwo2_reader.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/render/frame_renderer.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/session/host_session.h"
#include "refhost/session/session_error.h"

namespace {

// The example objects, read once; a name not among them is a small cube.
std::shared_ptr<refhost::ObjectMesh> findObject(const std::string& path) {
    static std::map<std::string, std::shared_ptr<refhost::ObjectMesh>> loaded;
    static const auto cube = std::make_shared<refhost::ObjectMesh>(refhost::unitCube(0.5));
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.empty() || name.find('\\') != std::string::npos) return cube;
    const auto found = loaded.find(name);
    if (found != loaded.end()) return found->second;
    const std::filesystem::path file = std::filesystem::path(VARNIX_EXAMPLES) / "objects" / name;
    std::shared_ptr<refhost::ObjectMesh> mesh = cube;
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec))
        mesh = std::make_shared<refhost::ObjectMesh>(refhost::loadLwo2(file));
    loaded.emplace(name, mesh);
    return mesh;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    refhost::Scene scene;
    try {
        scene = refhost::readLws(text, "fuzz.lws", findObject);
    } catch (const refhost::FormatError&) {
        return 0;
    }
    refhost::SessionOptions options;
    options.inProcessModule = &_mod_descrip;
    try {
        refhost::HostSession session(std::move(scene), "fuzz.lws", options);
        session.attachInstances();
        refhost::render::FrameSettings settings;
        settings.width = 16;
        settings.height = 12;
        settings.passes = 1;
        settings.threads = 2;
        refhost::render::FrameRenderer renderer(session, settings);
        const refhost::render::FrameImage image = renderer.render(session.scene().currentFrame);
        for (float v : image.rgba)
            if (std::isnan(v)) std::abort();
        for (float v : image.depth)
            if (std::isnan(v)) std::abort();
    } catch (const refhost::SessionError&) {
    } catch (const refhost::FormatError&) {
    }
    return 0;
}
