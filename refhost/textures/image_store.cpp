#include "refhost/textures/image_store.h"

#include <system_error>

#include "refhost/formats/format_error.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/messages/message_sink.h"
#include "refhost/scene/item.h"

namespace refhost {

namespace {

namespace fs = std::filesystem;

bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Absolute in either the system's form or the host's "disk:path" form.
bool isAbsoluteWritten(const std::string& p) {
    if (!p.empty() && (p[0] == '/' || p[0] == '\\')) return true;
    const std::size_t colon = p.find(':');
    const std::size_t slash = p.find_first_of("/\\");
    return colon != std::string::npos && (slash == std::string::npos || colon < slash);
}

void warn(const std::string& line1, const std::string& line2) {
    const LWMessageFuncs* messages = MessageSink::table();
    if (messages && messages->warning) messages->warning(line1.c_str(), line2.c_str());
}

} // namespace

std::optional<fs::path> resolveImagePath(const std::string& written,
                                         const std::vector<fs::path>& folders) {
    if (written.empty()) return std::nullopt;
    std::string rel = written;
    for (char& c : rel)
        if (c == '\\') c = '/';
    if (isAbsoluteWritten(written)) {
        if (rel[0] == '/' && isRegularFile(rel)) return fs::path(rel);
        const std::size_t cut = rel.find_last_of("/:");
        rel = cut == std::string::npos ? rel : rel.substr(cut + 1);
    }
    fs::path relPath(rel);
    for (const auto& part : relPath)
        if (part == "..") relPath = relPath.filename();
    if (relPath.empty()) return std::nullopt;
    for (const fs::path& folder : folders) {
        fs::path candidate = folder / relPath;
        if (isRegularFile(candidate)) return candidate;
    }
    return std::nullopt;
}

std::vector<fs::path> imageSearchFolders(const SceneContent& content, const Item* object) {
    std::error_code ec;
    fs::path sceneFolder = content.sceneFile.empty() ? fs::current_path(ec)
                                                     : fs::path(content.sceneFile).parent_path();
    if (sceneFolder.empty()) sceneFolder = fs::current_path(ec);
    sceneFolder = fs::weakly_canonical(sceneFolder, ec);

    std::vector<fs::path> folders;
    if (object && !object->object.filePath.empty()) {
        // The object file as the scene reader found it; else as a path of its own (objects
        // loaded without a scene).
        const std::string& file = object->object.filePath;
        try {
            folders.push_back(ContentDirectoryLoader(sceneFolder).resolve(file).parent_path());
        } catch (const FormatError&) {
            if (isRegularFile(file))
                folders.push_back(fs::weakly_canonical(fs::path(file), ec).parent_path());
        }
    }
    for (fs::path f = sceneFolder; !f.empty(); f = f.parent_path()) {
        folders.push_back(f);
        if (f == f.parent_path()) break;
    }
    return folders;
}

ImageStore& ImageStore::global() {
    static ImageStore store;
    return store;
}

const TextureImage* ImageStore::image(const std::string& written,
                                      const std::vector<fs::path>& folders) {
    std::optional<fs::path> found = resolveImagePath(written, folders);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!found) {
        auto [it, added] = images_.try_emplace("?" + written);
        if (added) warn("Image \"" + written + "\" not found", "the texture layer is left out");
        return nullptr;
    }
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(*found, ec);
    return loadLocked((ec ? *found : real).string(), written);
}

const TextureImage* ImageStore::imageAt(const fs::path& path) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(path, ec);
    std::lock_guard<std::mutex> lock(mutex_);
    return loadLocked((ec ? path : real).string(), path.string());
}

bool ImageStore::owns(const void* image) const {
    if (!image) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return handedOut_.count(image) != 0;
}

const TextureImage* ImageStore::loadLocked(const std::string& key, const std::string& shown) {
    auto [it, added] = images_.try_emplace(key);
    if (!added) return it->second.get();
    std::string error;
    it->second = TextureImage::load(key, error);
    if (it->second) handedOut_.insert(it->second.get());
    if (!it->second) warn("Image \"" + shown + "\" cannot be read: " + error, key);
    return it->second.get();
}

} // namespace refhost
