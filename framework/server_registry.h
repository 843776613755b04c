// The module's server table: a fixed array that servers register into from static initialisers
// before the host reads the module descriptor.
#pragma once

#include "framework/host/lwmodule.h"

#include <array>
#include <cstddef>

namespace varnix {

class ServerTable {
public:
    // Room for 256 servers plus the all-null record that ends the list for the host.
    static constexpr std::size_t capacity = 256;

    // Appends one server record and keeps an all-null record behind it. Returns false, leaving the
    // table unchanged, when the class and server name pair is already registered or the table is
    // full: the end record is never overwritten, so the host cannot walk off the table.
    bool registerServer(const char* className, const char* serverName, ActivateFunc* activate);

    ServerRecord* records() { return records_.data(); }
    std::size_t count() const { return count_; }

private:
    std::array<ServerRecord, capacity + 1> records_{};  // zero-initialised: all-null records
    std::size_t count_ = 0;
};

// The module-wide table that `_mod_descrip` points to. A function-local static, so that
// registrations from other units' static initialisers always find it constructed.
ServerTable& moduleServers();

// Registers into the module-wide table.
inline bool registerServer(const char* className, const char* serverName, ActivateFunc* activate) {
    return moduleServers().registerServer(className, serverName, activate);
}

}  // namespace varnix
