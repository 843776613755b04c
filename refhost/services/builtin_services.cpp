#include "refhost/services/builtin_services.h"

#include <cstdint>

#include "framework/host/lwbackdrop.h"
#include "framework/host/lwglobsrv.h"
#include "framework/host/lwlight.h"
#include "framework/host/lwrender.h"
#include "refhost/messages/instance_update_log.h"
#include "refhost/messages/message_sink.h"
#include "refhost/services/camera_info_service.h"
#include "refhost/services/host_records.h"
#include "refhost/services/item_info_service.h"
#include "refhost/services/light_info_service.h"
#include "refhost/services/minimal_services.h"
#include "refhost/services/mutex_groups.h"
#include "refhost/services/object_info_service.h"
#include "refhost/services/scene_objects_service.h"
#include "refhost/services/service_host.h"

namespace refhost {

namespace {

// Word services hand their value out as the pointer itself.
void* word(std::uint32_t value) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
}

template <typename T> void* table(const T* t) {
    return const_cast<T*>(t);
}

} // namespace

void registerBuiltinServices(ServiceHost& host) {
    registerMinimalServices(host);

    host.setProvider(LWSYSTEMID_GLOBAL,
                     [](ServiceHost& h) { return word(systemIdWord(h.mode())); });
    host.setProvider(LWPRODUCTINFO_GLOBAL, [](ServiceHost&) { return word(productInfoWord()); });
    host.setProvider(LWLOCALEINFO_GLOBAL, [](ServiceHost&) { return word(localeInfoWord()); });

    host.setService(LWITEMINFO_GLOBAL, table(itemInfoTable()));
    host.setService(LWOBJECTINFO_GLOBAL, table(objectInfoTable()));
    host.setService(LWOBJECTINFO5_GLOBAL, table(objectInfoTable()));
    host.setService(LWCAMERAINFO_GLOBAL, table(cameraInfoTable()));
    host.setService(LWLIGHTINFO_GLOBAL, table(lightInfoTable()));
    host.setService(LWMTUTILFUNCS_GLOBAL, table(MutexGroups::table()));
    host.setService(LWSCENEOBJECTS_GLOBAL, table(sceneObjectsTable()));

    host.setProvider(LWSCENEINFO_GLOBAL,
                     [](ServiceHost& h) -> void* { return h.records().sceneInfo(h); });
    host.setProvider(LWTIMEINFO_GLOBAL,
                     [](ServiceHost& h) -> void* { return h.records().timeInfo(h); });
    host.setProvider(LWCOMPINFO_GLOBAL,
                     [](ServiceHost& h) -> void* { return h.records().compInfo(); });
    host.setProvider(LWINTERFACEINFO_GLOBAL,
                     [](ServiceHost& h) -> void* { return h.records().interfaceInfo(h); });
    host.setProvider(LWBACKDROPINFO_GLOBAL,
                     [](ServiceHost& h) -> void* { return h.records().backdropInfo(h); });
    host.setProvider(LWFOGINFO_GLOBAL,
                     [](ServiceHost& h) -> void* { return h.records().fogInfo(h); });

    // Messages and update requests route to the most recent MessageSink and InstanceUpdateLog.
    host.setService(LWMESSAGEFUNCS_GLOBAL, table(MessageSink::table()));
    host.setService(LWINSTUPDATE_GLOBAL, reinterpret_cast<void*>(InstanceUpdateLog::function()));
}

} // namespace refhost
