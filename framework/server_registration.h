// Static registration of the module's servers in a fixed order.
//
// Each handler's source unit registers its servers from a static initialiser. The language leaves
// the order of static initialisers across units open (in practice it follows the link order), yet
// the server table must list the servers as volumetric, pixel filter, custom object (handler,
// interface), shader (handler, interface). So every registrar carries an explicit
// `init_priority`: lower values run first, and all of them before unprioritised initialisers.
// Only registrations use these priorities; the server table itself is a function-local static and
// so is ready whenever the first registrar runs.
//
//   VARNIX_REGISTER_SERVERS(VARNIX_ORDER_SHADER) tintServers(LWSHADER_HCLASS, activateTint,
//                                                            LWSHADER_ICLASS, activateTintPanel);
#pragma once

#include "framework/host/lwmodule.h"

#define VARNIX_ORDER_VOLUMETRIC 1001
#define VARNIX_ORDER_PIXEL_FILTER 1002
#define VARNIX_ORDER_CUSTOM_OBJECT 1003
#define VARNIX_ORDER_SHADER 1004

// Declares a namespace-scope ServerRegistration that runs at the given place in the order.
#define VARNIX_REGISTER_SERVERS(order)                                                             \
    __attribute__((init_priority(order))) const ::varnix::ServerRegistration

namespace varnix {

// Registers servers under the name "Varnix" when constructed.
class ServerRegistration {
public:
    ServerRegistration(const char* handlerClass, ActivateFunc* handler);
    // The interface is registered only when the handler's registration returned true.
    ServerRegistration(const char* handlerClass, ActivateFunc* handler, const char* interfaceClass,
                       ActivateFunc* interface);

    bool registered() const { return registered_; }

private:
    bool registered_ = false;
};

} // namespace varnix
