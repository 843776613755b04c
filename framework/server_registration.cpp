#include "framework/server_registration.h"

#include "framework/server_registry.h"

namespace varnix {

ServerRegistration::ServerRegistration(const char* handlerClass, ActivateFunc* handler)
    : registered_(registerServer(handlerClass, "Varnix", handler)) {}

ServerRegistration::ServerRegistration(const char* handlerClass, ActivateFunc* handler,
                                       const char* interfaceClass, ActivateFunc* interface)
    : ServerRegistration(handlerClass, handler) {
    if (registered_) registered_ = registerServer(interfaceClass, "Varnix", interface);
}

} // namespace varnix
