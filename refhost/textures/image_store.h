// The images textures and the image list use, loaded once per file and kept for the life of the
// program, so an image handle (a TextureImage pointer) never dangles.
//
// Paths are resolved as the host resolves content: a relative path is tried in each search folder
// in turn (the object file's folder, then the scene's folder and its parents); an absolute path
// is used as it is when it exists, else looked up by its file name in the same folders. Paths
// with ".." components are looked up by their file name only.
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

#include "refhost/textures/scene_content.h"
#include "refhost/textures/texture_image.h"

namespace refhost {

struct Item;

// The existing file a path (as a file writes it) names, or nothing.
std::optional<std::filesystem::path>
resolveImagePath(const std::string& written, const std::vector<std::filesystem::path>& folders);

// The folders images of `object` (may be null) are looked up in within the scene `content`:
// the object file's folder (when the file can be found), then the scene file's folder and its
// parents; the working directory when the scene was never saved.
std::vector<std::filesystem::path> imageSearchFolders(const SceneContent& content,
                                                      const Item* object);

class ImageStore {
public:
    static ImageStore& global();

    // The image a path names, loaded on first use; null (after one warning) when it cannot be
    // found or read.
    const TextureImage* image(const std::string& written,
                              const std::vector<std::filesystem::path>& folders);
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
