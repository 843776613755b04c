/*
 * Collects glTF data in two places that grow together: a JSON document and one byte buffer. The
 * add methods put their values into the buffer through addView, then append an accessor that names
 * the new view by its index, so an index stays valid because entries are only ever appended here.
 * files then turns both into bytes without changing them, either joined in one .glb or as a .bin
 * and a .gltf.
 */
#include "cli/inprocess/gltf_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace cli {

namespace {

// The GLB container: a 12-byte header, then chunks of (length, type, data), each padded to 4
// bytes (the JSON with spaces, the binary with zeros).
constexpr std::uint32_t kGlbMagic = 0x46546C67; // "glTF"
constexpr std::uint32_t kGlbVersion = 2;
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;   // "JSON"
constexpr std::uint32_t kBinaryChunk = 0x004E4942; // "BIN\0"

// Shifting writes the lowest byte first whatever the machine's own byte order, as the container
// demands: kGlbMagic comes out as 67 6C 54 46, which reads "glTF".
void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFFu);
}

// Rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
std::size_t padded(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

const char* typeName(int components) {
    switch (components) {
    case 1:
        return "SCALAR";
    case 2:
        return "VEC2";
    case 3:
        return "VEC3";
    // Every other count ends here, so callers must keep to 1 to 4 components.
    default:
        return "VEC4";
    }
}

// `name` as a relative URI reference: every byte but RFC 3986's unreserved characters
// percent-encoded, so that a file name with spaces or '#' still names the file.
std::string uriOf(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri;
    // The byte must be unsigned: a negative char would index outside `hex` below. "my scene.bin"
    // becomes "my%20scene.bin", and a character of several UTF-8 bytes gets one escape for each
    // byte.
    for (unsigned char c : name) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

} // namespace

GltfFile::GltfFile() {
    json_["asset"] = {{"version", "2.0"}, {"generator", "varnix export"}};
}

int GltfFile::addView(const void* data, std::size_t bytes, int target) {
    // Each view starts at a multiple of 4, as its 4-byte components need; after a view of 10 bytes
    // at offset 0 the next one starts at 12, with zeros between.
    buffer_.resize(padded(buffer_.size()));
    const std::size_t offset = buffer_.size();
    if (buffer_.size() + bytes > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("the export's binary data would pass 4 GiB, more than a glTF "
                                 "file holds");
    buffer_.resize(offset + bytes);
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (bytes) std::memcpy(buffer_.data() + offset, data, bytes);
    nlohmann::ordered_json view{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}};
    if (target) view["target"] = target;
    return append("bufferViews", std::move(view));
}

int GltfFile::addFloats(std::span<const float> values, int components, bool bounds, int target) {
    const std::size_t count = values.size() / static_cast<std::size_t>(components);
    nlohmann::ordered_json accessor{
        {"bufferView", addView(values.data(), values.size() * sizeof(float), target)},
        {"componentType", gltf::kFloat},
        {"count", count},
        {"type", typeName(components)}};
    // Without elements there is nothing to start the bounds from, so they are left out. Otherwise
    // the first element starts them and each value is compared within its own component: (1, 5, 2)
    // and (3, 0, 2) give min (1, 0, 2) and max (3, 5, 2).
    if (bounds && count > 0) {
        std::vector<float> lo(values.begin(), values.begin() + components);
        std::vector<float> hi = lo;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::size_t c = i % static_cast<std::size_t>(components);
            lo[c] = std::min(lo[c], values[i]);
            hi[c] = std::max(hi[c], values[i]);
        }
        accessor["min"] = lo;
        accessor["max"] = hi;
    }
    return append("accessors", std::move(accessor));
}

int GltfFile::addUnsigned(std::span<const std::uint32_t> values, int target) {
    return append("accessors", {{"bufferView", addView(values.data(), values.size() * 4, target)},
                                {"componentType", gltf::kUnsignedInt},
                                {"count", values.size()},
                                {"type", "SCALAR"}});
}

int GltfFile::append(const char* name, nlohmann::ordered_json entry) {
    // An ordered_json object keeps its keys in a vector, so adding another top-level key can move
    // this list. The reference must not be kept past such a step; `entry` is complete before it is
    // taken.
    nlohmann::ordered_json& list = json_[name];
    if (list.is_null()) list = nlohmann::ordered_json::array();
    list.push_back(std::move(entry));
    return static_cast<int>(list.size()) - 1;
}

void GltfFile::useExtension(const std::string& name, bool required) {
    const auto listOnce = [&](const char* key) {
        nlohmann::ordered_json& list = json_[key];
        if (list.is_null()) list = nlohmann::ordered_json::array();
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    };
    // glTF wants every required extension listed as used too, so the first list is filled in both
    // cases.
    listOnce("extensionsUsed");
    if (required) listOnce("extensionsRequired");
}

std::vector<OutputFile> GltfFile::files(const std::filesystem::path& path) const {
    // Works on a copy, so that the "buffers" entry, which depends on the kind of file, never gets
    // into json_.
    nlohmann::ordered_json document = json_;
    const bool binary = path.extension() == ".glb";
    const std::size_t bytes = padded(buffer_.size());
    std::vector<OutputFile> out;
    if (bytes > 0) {
        nlohmann::ordered_json buffer{{"byteLength", bytes}};
        if (!binary) {
            // In a .glb the buffer has no URI and means the binary chunk; a .gltf has to name its
            // file. For "out.gltf" that is "out.bin", padded to the length declared and listed
            // first so that it is written before the file that refers to it.
            const std::string bin = path.stem().string() + ".bin";
            buffer = {{"uri", uriOf(bin)}, {"byteLength", bytes}};
            std::string data(buffer_.begin(), buffer_.end());
            data.resize(bytes, '\0');
            out.push_back({path.parent_path() / bin, std::move(data)});
        }
        document["buffers"] = nlohmann::ordered_json::array({buffer});
    }
    // dump throws when a string in the document is not valid UTF-8.
    std::string text = document.dump(binary ? -1 : 1);
    if (!binary) {
        out.push_back({path, text + "\n"});
        return out;
    }
    text.resize(padded(text.size()), ' ');
    std::string glb;
    // Header, JSON chunk and, if there is data, binary chunk, each chunk with 8 bytes of its own
    // header: 100 bytes of JSON and 40 of data give 12 + 8 + 100 + 8 + 40 = 168. The text must be
    // padded before this sum, since the length fields count the padding.
    const std::size_t total = 12 + 8 + text.size() + (bytes ? 8 + bytes : 0);
    if (total > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error(path.string() + ": the export would pass 4 GiB, more than a "
                                                 "binary glTF file holds");
    glb.reserve(total);
    putU32(glb, kGlbMagic);
    putU32(glb, kGlbVersion);
    putU32(glb, static_cast<std::uint32_t>(total));
    putU32(glb, static_cast<std::uint32_t>(text.size()));
    putU32(glb, kJsonChunk);
    glb += text;
    if (bytes) {
        putU32(glb, static_cast<std::uint32_t>(bytes));
        putU32(glb, kBinaryChunk);
        glb.append(buffer_.begin(), buffer_.end());
        // Adds the up to 3 zero bytes by which the buffer falls short of its padded length.
        glb.resize(total, '\0');
    }
    out.push_back({path, std::move(glb)});
    return out;
}

} // namespace cli
