// The module descriptor that the host reads. The shared library re-exports it from
// module_entry.cpp; everything else of the module stays hidden.
#include "framework/module_descriptor.h"

#include "framework/server_registry.h"

namespace {

// The host treats a null server data pointer as a failed start-up, so a non-null token is returned.
void* moduleStartup() { return reinterpret_cast<void*>(4); }

void moduleShutdown(void*) {}

}  // namespace

extern "C" {
__attribute__((visibility("default"))) ModuleDescriptor _mod_descrip = {
    MOD_SYSSYNC, MOD_SYSVER, MOD_MACHINE, moduleStartup, moduleShutdown, varnix::moduleServers().records(),
};
}
