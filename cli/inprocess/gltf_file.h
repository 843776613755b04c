// A glTF 2.0 file being put together: the JSON document (nlohmann-json) and the one binary buffer
// its accessors read, written either as one binary .glb or as a .gltf with its buffer in a .bin
// file beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/inprocess/bake_output.h"

namespace cli {

// Accessor component types and buffer view targets in glTF's numbering.
namespace gltf {
inline constexpr int kFloat = 5126;
inline constexpr int kUnsignedInt = 5125;
inline constexpr int kArrayBuffer = 34962;
inline constexpr int kElementArrayBuffer = 34963;
} // namespace gltf

class GltfFile {
public:
    GltfFile();

    nlohmann::ordered_json& json() { return json_; }

    // Appends an accessor over `values` (tightly packed, `components` floats per element:
    // "SCALAR", "VEC3", "VEC4") in a buffer view of its own, with the per-component min and max
    // that positions need when `bounds`; `target` 0 leaves the view's target out (instance
    // attributes). Returns the accessor's index. `values` must hold whole elements.
    int addFloats(std::span<const float> values, int components, bool bounds, int target);
    // Appends an accessor of unsigned 32-bit integers ("SCALAR"), as indices when `target` is
    // kElementArrayBuffer.
    int addUnsigned(std::span<const std::uint32_t> values, int target);

    // Appends an entry to the top-level array `name` (created on first use); returns its index.
    int append(const char* name, nlohmann::ordered_json entry);
    // Names an extension as used (and, when `required`, as required) once.
    void useExtension(const std::string& name, bool required);

    // The file's bytes: a .glb for a path ending in ".glb", else a .gltf whose buffer is the
    // file "<stem>.bin" beside it, named by a percent-encoded URI (omitted when the buffer is
    // empty). Leaves the file as it was.
    std::vector<OutputFile> files(const std::filesystem::path& path) const;

private:
    int addView(const void* data, std::size_t bytes, int target);

    nlohmann::ordered_json json_;
    std::vector<std::uint8_t> buffer_;
};

} // namespace cli
