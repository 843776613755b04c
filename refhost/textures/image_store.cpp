#include "refhost/textures/image_store.h"

#include <system_error>

#include "refhost/formats/format_error.h"
#include "refhost/messages/message_sink.h"
#include "refhost/scene/item.h"

namespace refhost {

namespace {

namespace fs = std::filesystem;

void warn(const std::string& line1, const std::string& line2) {
    const LWMessageFuncs* messages = MessageSink::table();
    if (messages && messages->warning) messages->warning(line1.c_str(), line2.c_str());
}

} // namespace

ContentDirectory imageSearchFolders(const SceneContent& content, const Item* object) {
    std::error_code ec;
    const ContentDirectory directory =
        !content.contentDirectory.empty() ? ContentDirectory::at(content.contentDirectory)
        : content.sceneFile.empty()       ? ContentDirectory::at(fs::current_path(ec))
                                          : ContentDirectory::forScene(content.sceneFile);
    if (!object || object->object.filePath.empty()) return directory;
    // The object file as the scene reader found it.
    if (const auto file = directory.find(object->object.filePath))
        return directory.searchingFirst(file->parent_path());
    return directory;
}

ImageStore& ImageStore::global() {
    static ImageStore store;
    return store;
}

const TextureImage* ImageStore::image(const std::string& written,
                                      const ContentDirectory& folders) {
    std::optional<fs::path> found;
    std::string why;
    try {
        found = folders.resolve(written, "image");
    } catch (const FormatError& e) {
        why = e.message();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!found) {
        auto [it, added] = images_.try_emplace("?" + written);
        if (added) warn("Image \"" + written + "\" not found: " + why, "the texture layer is left out");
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
