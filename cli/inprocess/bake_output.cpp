#include "cli/inprocess/bake_output.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "refhost/formats/file_output.h"
#include "refhost/formats/format_error.h"
#include "refhost/textures/image_store.h"

namespace cli {

namespace {

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!f && !f.eof()) throw std::runtime_error(path.string() + ": cannot read the object file");
    return bytes;
}

} // namespace

ObjectPathPlanner::ObjectPathPlanner(const refhost::ContentDirectoryLoader& original,
                                     std::filesystem::path outputFolder)
    : original_(original), outputFolder_(std::filesystem::weakly_canonical(outputFolder)),
      output_(outputFolder_) {}

bool ObjectPathPlanner::findsFromOutput(const std::string& path,
                                        const std::filesystem::path& file) const {
    try {
        return sameFile(output_.resolve(path), file);
    } catch (const refhost::FormatError&) {
        return false;
    }
}

std::string ObjectPathPlanner::relocate(const std::string& scenePath,
                                        std::vector<OutputFile>& copies) {
    const std::filesystem::path file = original_.resolve(scenePath);
    if (findsFromOutput(scenePath, file)) return scenePath;
    // The file system's root is no content directory: a path below it is an absolute path in
    // disguise, and would break as soon as the baked folder moves.
    for (std::filesystem::path folder = outputFolder_; folder != folder.root_path();
         folder = folder.parent_path()) {
        const std::filesystem::path below = file.lexically_relative(folder);
        if (!below.empty() && *below.begin() != "..") {
            const std::string path = below.generic_string();
            if (findsFromOutput(path, file)) return path;
        }
    }
    // Not reachable from the new folder: a copy beside the baked scene.
    std::string path = scenePath;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (std::filesystem::path(path).is_absolute() || path.find(':') != std::string::npos)
        path = file.filename().string();
    copyBeside(path, file, copies);
    return path;
}

void ObjectPathPlanner::carryImage(const std::string& written, const std::filesystem::path& file,
                                   std::vector<OutputFile>& copies) {
    // Where the baked scene will look: its folder and that folder's parent.
    const std::optional<std::filesystem::path> found =
        refhost::ContentDirectory::forScene(outputFolder_ / "baked.lws").find(written);
    if (found && sameFile(*found, file)) return;
    std::string path = written;
    for (char& c : path)
        if (c == '\\') c = '/';
    // The object file holds the path: only a plain relative one can be met by a copy.
    if (std::filesystem::path(path).is_absolute() || path.find(':') != std::string::npos) return;
    for (const auto& part : std::filesystem::path(path))
        if (part == "..") return;
    copyBeside(path, file, copies);
}

void ObjectPathPlanner::copyBeside(const std::string& path, const std::filesystem::path& file,
                                   std::vector<OutputFile>& copies) {
    const std::filesystem::path target = outputFolder_ / path;
    for (const OutputFile& planned : copies)
        if (planned.path == target) return;
    std::string bytes = readWholeFile(file);
    std::error_code ec;
    if (std::filesystem::exists(target, ec) && readWholeFile(target) != bytes)
        throw std::runtime_error(target.string() + ": the baked scene needs " + file.string() +
                                 " here, and a different file is in the way");
    const std::filesystem::perms source = std::filesystem::status(file, ec).permissions();
    copies.push_back(
        {target, std::move(bytes),
         ec ? std::filesystem::perms::owner_read | std::filesystem::perms::owner_write : source});
}

void refuseToReplace(const std::filesystem::path& path, const std::string& bytes,
                     const std::vector<OutputFile>& copies, const std::string& what) {
    for (const OutputFile& planned : copies)
        if (sameFile(planned.path, path) || planned.path == path)
            if (planned.bytes != bytes)
                throw std::runtime_error(path.string() + ": " + what +
                                         " would go here, where the bake also copies a file");
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && readWholeFile(path) != bytes)
        throw std::runtime_error(path.string() + ": " + what +
                                 " would replace this different file; move it away or "
                                 "write the bake elsewhere");
}

void writeAll(const std::vector<OutputFile>& files) {
    std::vector<std::filesystem::path> created;
    try {
        for (const OutputFile& f : files) {
            std::error_code ec;
            const bool existed = std::filesystem::exists(f.path, ec);
            if (!f.path.parent_path().empty())
                std::filesystem::create_directories(f.path.parent_path());
            refhost::writeFileReplacing(f.path, f.bytes, f.ceiling);
            if (!existed) created.push_back(f.path);
        }
    } catch (...) {
        for (const std::filesystem::path& p : created) {
            std::error_code ignored;
            std::filesystem::remove(p, ignored);
        }
        throw;
    }
}

std::string fileSafeName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!keep) c = '_';
    }
    return out.empty() ? "_" : out;
}

} // namespace cli
