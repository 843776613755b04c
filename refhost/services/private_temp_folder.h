// The host's "Temp" folder as plug-ins see it: a folder of this host's own inside the system's
// temporary folder, made with mkdtemp(3) (mode 0700) the first time it is asked for and removed
// with everything in it when the host goes. Plug-ins name their scratch files there by fixed
// patterns ("Varnix_Clipboard_%x.cfg"); in a folder no one else can enter, no other user can plant
// a file or a symbolic link under such a name in advance.
#pragma once

#include <filesystem>
#include <string>

namespace refhost {

class PrivateTempFolder {
public:
    // Nothing is made yet; `base` is where the folder will go.
    explicit PrivateTempFolder(std::filesystem::path base);
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    // The folder, made on the first call; `base` itself when it cannot be made (a missing or
    // read-only base), so that a plug-in's write there fails with the system's reason. Not
    // thread-safe: the caller locks.
    const std::string& path();

private:
    std::filesystem::path base_;
    std::string path_;
    bool made_ = false;
};

} // namespace refhost
