/*
 * Walks the host's numbered list of servers of one class on the scene, counting from 1, until an
 * enabled match or the end of the list settles the answer.
 */
#include "render/applied_servers.h"

#include "framework/host/lwrender.h"
#include "framework/host_services.h"

#include <cstring>

namespace varnix {

bool applies(const char* serverClass) {
    const LWItemInfo* items = hostServices.itemInfo;
    if (!items || !items->server) return false;
    for (int index = 1;; ++index) {
        const char* name = items->server(LWITEM_NULL, serverClass, index);
        if (!name) return false;
        if (std::strcmp(name, "Varnix") != 0) continue;
        // When the host offers no flags function, a match counts as enabled.
        const unsigned int flags =
            items->serverFlags ? items->serverFlags(LWITEM_NULL, serverClass, index) : 0u;
        if (!(flags & LWSRVF_DISABLED)) return true;
    }
}

} // namespace varnix
