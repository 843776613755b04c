// Where a baked scene puts its files: the object paths of the original scene made to work from
// the folder the baked scene is written to, and all files written so that a failure leaves no
// half of a bake behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "refhost/formats/lws_reader.h"

namespace cli {

// One file of the bake, with its whole content.
struct OutputFile {
    std::filesystem::path path;
    std::string bytes;
    // No permission bit outside these: a copy keeps its source's access (never wider).
    std::filesystem::perms ceiling = std::filesystem::perms::all;
};

// Rewrites the object paths of a scene written to `outputFolder` whose objects were found from
// `original` (the loader of the scene's own folder), so that the reference host finds the same
// files from the new folder: a path that already finds the same file is kept; otherwise the
// file's path below the nearest folder of the new folder's ancestry that holds it (the file
// system's root excepted); otherwise the file is copied beside the baked scene under the path the
// scene named (its last component for an absolute path) and `copies` gets it. Refuses
// (std::runtime_error) to copy over a different file that is already there. Copies get no wider
// permissions than their sources.
class ObjectPathPlanner {
public:
    ObjectPathPlanner(const refhost::ContentDirectoryLoader& original,
                      std::filesystem::path outputFolder);

    // The path the baked scene names for the object the original scene named `scenePath`.
    std::string relocate(const std::string& scenePath, std::vector<OutputFile>& copies);
    // Makes the image that an object file names `written`, and that the original scene found
    // at `file`, found from the new folder too: when the new folder's search would not find the
    // same file, a copy goes below the new folder under the written path (absolute paths and
    // paths that climb stay as they are, since the object file keeps them).
    void carryImage(const std::string& written, const std::filesystem::path& file,
                    std::vector<OutputFile>& copies);

private:
    bool findsFromOutput(const std::string& path, const std::filesystem::path& file) const;
    void copyBeside(const std::string& path, const std::filesystem::path& file,
                    std::vector<OutputFile>& copies);

    const refhost::ContentDirectoryLoader& original_;
    std::filesystem::path outputFolder_;
    refhost::ContentDirectoryLoader output_;
};

// Throws std::runtime_error when `path` holds a file whose content is not `bytes` (a bake never
// overwrites a file it did not make; the same bytes again are fine), or when `copies` already
// plans another content for it.
void refuseToReplace(const std::filesystem::path& path, const std::string& bytes,
                     const std::vector<OutputFile>& copies, const std::string& what);

// Writes every file (each through a temporary beside it that replaces it in one rename), in
// order; the caller puts the scene last. When one fails, the files this call created are removed
// again (files it replaced keep their new content) and the failure is rethrown.
void writeAll(const std::vector<OutputFile>& files);

// `name` reduced to letters, digits, '-', '_' and '.', others turned into '_': safe as a file name
// and as an item name the host strips nothing from.
std::string fileSafeName(const std::string& name);

} // namespace cli
