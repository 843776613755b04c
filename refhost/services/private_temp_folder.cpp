#include "refhost/services/private_temp_folder.h"

#include <stdlib.h>

#include <system_error>
#include <utility>
#include <vector>

namespace refhost {

PrivateTempFolder::PrivateTempFolder(std::filesystem::path base) : base_(std::move(base)) {}

PrivateTempFolder::~PrivateTempFolder() {
    if (!made_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored); // links inside are removed, never followed
}

const std::string& PrivateTempFolder::path() {
    if (!path_.empty()) return path_;
    std::string pattern = (base_ / "varnix-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) != nullptr) {
        path_ = name.data();
        made_ = true;
    } else {
        path_ = base_.string();
    }
    return path_;
}

} // namespace refhost
