// Where the files a scene names (objects, images) are looked up: the host's content directory.
//
// Paths in scene and object files are data, so nothing outside the content directory is ever
// opened. A relative path is tried in each search folder in turn (all inside the content
// directory); a path with a ".." component is refused; an absolute path (`/...`, or the host's
// `disk:path` form) is taken as it is when it lies inside the content directory, and otherwise
// only its file name is looked up in the search folders (scenes saved on another machine); a file
// reached through a symbolic link must lie inside the content directory too. Only regular files
// are found. The file system's root is never a content directory: one there finds nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace refhost {

class ContentDirectory {
public:
    // The host's usual layout, <content>/Scenes/shot.lws beside <content>/Objects: the scene
    // file's folder is searched first, then its parent, which is the content directory. A scene
    // path without a folder is in the working directory. When the parent is the file system's
    // root (/scenes/shot.lws), the scene's folder alone is the content directory.
    static ContentDirectory forScene(const std::filesystem::path& sceneFile);
    // A content directory chosen by the user (`--content DIR`): it alone is searched.
    static ContentDirectory at(const std::filesystem::path& root);

    // This directory with `folder` searched first (the folder of an object file, for its
    // images); a folder outside the content directory is not added.
    ContentDirectory searchingFirst(const std::filesystem::path& folder) const;

    // Both canonical.
    const std::filesystem::path& root() const { return root_; }
    const std::vector<std::filesystem::path>& folders() const { return folders_; }

    // The file `written` names (canonical), or nothing when it is refused or not found.
    std::optional<std::filesystem::path> find(const std::string& written) const;
    // The same; throws FormatError (file = `written`) saying why nothing was found: a ".."
    // component, an empty path, a link out of the content directory, or no such `kind` ("object
    // file", "image") in it.
    std::filesystem::path resolve(const std::string& written, const char* kind = "file") const;

private:
    ContentDirectory() = default;
    // Why `written` finds nothing, or nothing when it finds `found`.
    std::string lookUp(const std::string& written, const char* kind,
                       std::filesystem::path& found) const;
    bool inside(const std::filesystem::path& real) const;

    std::filesystem::path root_;
    std::vector<std::filesystem::path> folders_;
};

} // namespace refhost
