// The host side of the loader tests: a global function that hands out the message sink and the
// instance update log, and the paths of the probe module's variants.
#pragma once

#include <cstring>

#include "framework/host/lwglobsrv.h"
#include "refhost/messages/instance_update_log.h"
#include "refhost/messages/message_sink.h"

namespace refhost::test {

inline void* probeGlobal(const char* name, int) {
    if (std::strcmp(name, LWMESSAGEFUNCS_GLOBAL) == 0)
        return const_cast<LWMessageFuncs*>(MessageSink::table());
    if (std::strcmp(name, LWINSTUPDATE_GLOBAL) == 0)
        return reinterpret_cast<void*>(InstanceUpdateLog::function());
    return nullptr;
}

} // namespace refhost::test
