// Feeds arbitrary text to the scene reader. Every object path but those ending in "missing.lwo"
// finds the same small object (a cube in layer 1, a smaller cube parented to it in layer 2), so
// the statements after a LoadObjectLayer are reached. A scene it accepts must write and read back
// to the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "refhost/formats/format_error.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/formats/lws_writer.h"
#include "refhost/scene/mesh_factory.h"

namespace {

std::shared_ptr<refhost::ObjectMesh> smallObject() {
    auto mesh = std::make_shared<refhost::ObjectMesh>(refhost::unitCube());
    refhost::MeshLayer child = refhost::unitCube(0.5).layers.front();
    child.number = 2;
    child.parent = 1;
    mesh->layers.push_back(std::move(child));
    return mesh;
}

std::shared_ptr<refhost::ObjectMesh> findObject(const std::string& path) {
    static const std::shared_ptr<refhost::ObjectMesh> object = smallObject();
    if (path.ends_with("missing.lwo")) throw refhost::FormatError(path, "", "no such object file");
    return object;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    refhost::Scene scene;
    try {
        scene = refhost::readLws(text, "fuzz.lws", findObject);
    } catch (const refhost::FormatError&) {
        return 0;
    }
    std::string written = refhost::writeLws(scene);
    refhost::Scene again = refhost::readLws(written, "written.lws", findObject);
    if (refhost::writeLws(again) != written) std::abort();
    return 0;
}
