// The services every new ServiceHost offers: the host words, the scene-backed tables (items,
// objects, scene objects and their vertex maps, scene, time, camera, lights, backdrop, fog,
// compositing, interface), mutexes,
// messages and instance updates, and the minimal tables of minimal_services.h.
#pragma once

namespace refhost {

class ServiceHost;

void registerBuiltinServices(ServiceHost& host);

} // namespace refhost
