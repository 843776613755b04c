// The images textures and the image list use, loaded once per file and kept for the life of the
// program, so an image handle (a TextureImage pointer) never dangles.
//
// Paths are resolved as the host resolves content (content_directory.h): in the object file's
// folder, then in the scene's content folders, never outside the content directory.
//
// A file that cannot be found or read gives one warning naming it (through the host's message
// table) the first time it is asked for, and null ever after: a texture layer without its image
// contributes nothing.
//
// Threading: every operation locks; the images handed out are immutable and read without locks.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "refhost/formats/content_directory.h"
#include "refhost/textures/scene_content.h"
#include "refhost/textures/texture_image.h"

namespace refhost {

struct Item;

// Where images of `object` (may be null) are looked up within the scene `content`: the object
// file's folder (when the file can be found), then the content directory's folders.
ContentDirectory imageSearchFolders(const SceneContent& content, const Item* object);

class ImageStore {
public:
    static ImageStore& global();

    // The image a path names, loaded on first use; null (after one warning) when it cannot be
    // found or read.
    const TextureImage* image(const std::string& written, const ContentDirectory& folders);
    // Loads an image that is already resolved; null (after one warning) on failure.
    const TextureImage* imageAt(const std::filesystem::path& path);
    // True when `image` was handed out by this store.
    bool owns(const void* image) const;

private:
    const TextureImage* loadLocked(const std::string& key, const std::string& shown);

    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<TextureImage>> images_; // null: failed, warned
    std::set<const void*> handedOut_;
};

} // namespace refhost
