#include "framework/server_registry.h"

#include <cstring>

namespace varnix {
namespace {

bool sameText(const char* a, const char* b) {
    return a && b ? std::strcmp(a, b) == 0 : a == b;
}

}  // namespace

bool ServerTable::registerServer(const char* className, const char* serverName,
                                 ActivateFunc* activate) {
    for (std::size_t i = 0; i < count_; ++i) {
        if (sameText(records_[i].className, className) && sameText(records_[i].name, serverName))
            return false;
    }
    if (count_ >= capacity) return false;
    records_[count_] = ServerRecord{className, serverName, activate, nullptr};
    ++count_;
    records_[count_] = ServerRecord{};
    return true;
}

ServerTable& moduleServers() {
    static ServerTable table;
    return table;
}

}  // namespace varnix
