#include "refhost/formats/content_directory.h"

#include <algorithm>
#include <system_error>

#include "refhost/formats/format_error.h"

namespace refhost {

namespace {

namespace fs = std::filesystem;

// Absolute in either the system's form or the host's "disk:path" form.
bool isAbsoluteWritten(const std::string& p) {
    if (!p.empty() && (p[0] == '/' || p[0] == '\\')) return true;
    const std::size_t colon = p.find(':');
    const std::size_t slash = p.find_first_of("/\\");
    return colon != std::string::npos && (slash == std::string::npos || colon < slash);
}

fs::path canonicalFolder(const fs::path& folder) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, ec);
    return ec ? fs::absolute(folder, ec) : real;
}

bool isWithin(const fs::path& root, const fs::path& real) {
    const auto [r, p] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return r == root.end() || (std::next(r) == root.end() && r->empty()); // "/a/" holds "/a/b"
}

} // namespace

ContentDirectory ContentDirectory::forScene(const fs::path& sceneFile) {
    ContentDirectory content;
    const fs::path folder = canonicalFolder(sceneFile.parent_path());
    // The file system's root is never a content directory: for a scene in a top-level folder
    // (/scenes/shot.lws) that folder alone is searched.
    const fs::path up = folder.parent_path();
    const fs::path parent = folder.has_relative_path() && up.has_relative_path() ? up : folder;
    content.root_ = parent;
    content.folders_.push_back(folder);
    if (parent != folder) content.folders_.push_back(parent);
    return content;
}

ContentDirectory ContentDirectory::at(const fs::path& root) {
    ContentDirectory content;
    content.root_ = canonicalFolder(root);
    content.folders_.push_back(content.root_);
    return content;
}

ContentDirectory ContentDirectory::searchingFirst(const fs::path& folder) const {
    ContentDirectory content = *this;
    const fs::path real = canonicalFolder(folder);
    if (inside(real) && std::find(folders_.begin(), folders_.end(), real) == folders_.end())
        content.folders_.insert(content.folders_.begin(), real);
    return content;
}

bool ContentDirectory::inside(const fs::path& real) const {
    return isWithin(root_, real);
}

std::string ContentDirectory::lookUp(const std::string& written, const char* kind,
                                       fs::path& found) const {
    std::string rel = written;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    if (rel.empty()) return "empty path";
    if (!root_.has_relative_path())
        return "the file system's root " + root_.string() +
               " is no content directory; name one with --content DIR";
    for (const auto& part : fs::path(rel))
        if (part == "..")
            return "paths may not leave the content directory " + root_.string() + " ('..')";
    std::error_code ec;
    bool absolute = false; // looked up by its file name only
    if (isAbsoluteWritten(written)) {
        // Inside the content directory it is used as it is; elsewhere only its name counts.
        if (rel[0] == '/' && fs::is_regular_file(rel, ec)) {
            const fs::path real = fs::weakly_canonical(rel, ec);
            if (!ec && inside(real)) {
                found = real;
                return {};
            }
        }
        const std::size_t cut = rel.find_last_of("/:");
        rel = cut == std::string::npos ? rel : rel.substr(cut + 1);
        if (rel.empty()) return "no file name in the path";
        absolute = true;
    }
    bool outside = false;
    for (const fs::path& folder : folders_) {
        const fs::path candidate = folder / rel;
        if (!fs::is_regular_file(candidate, ec)) continue;
        const fs::path real = fs::weakly_canonical(candidate, ec);
        if (ec) continue;
        if (inside(real)) {
            found = real;
            return {};
        }
        outside = true; // a symbolic link out of the content directory
    }
    if (outside)
        return "the file lies outside the content directory " + root_.string() +
               " (through a symbolic link)";
    if (absolute)
        return "an absolute path is read only inside the content directory " + root_.string() +
               ", and no " + kind + " named \"" + rel + "\" is there either";
    std::string where = std::string("no such ") + kind + " in the content directory " + root_.string();
    if (folders_.size() > 1) where += " (searched " + folders_.front().string() + " first)";
    return where;
}

std::optional<fs::path> ContentDirectory::find(const std::string& written) const {
    fs::path found;
    if (!lookUp(written, "file", found).empty()) return std::nullopt;
    return found;
}

fs::path ContentDirectory::resolve(const std::string& written, const char* kind) const {
    fs::path found;
    const std::string why = lookUp(written, kind, found);
    if (!why.empty()) throw FormatError(written, "", why);
    return found;
}

} // namespace refhost
