// The plain-data services of one host: scene, time, compositing and interface information,
// refreshed from the scene and the host's time each time they are requested (the module fetches
// them again at every newTime), plus the backdrop and fog records.
//
// Scene information: frames, frames per second and render options from the scene; image size,
// pixel aspect and antialiasing from the current camera (640 x 480, one pass without a camera);
// `renderCamera` answers the scene's current camera at any time. Compositing information has no
// images. Interface information shows the host's time and no selection.
//
// Backdrop: the scene's solid colour or four-colour gradient (host_records.cpp gives the blend);
// fog: the scene's distances, amounts and colour (the host's realistic fog is reported as linear).
//
// Threading: refreshed under the host's lock on the interface thread; read-only in between.
#pragma once

#include <string>

#include "framework/host/lwbackdrop.h"
#include "framework/host/lwrender.h"

namespace refhost {

class ServiceHost;

class HostRecords {
public:
    HostRecords();

    LWSceneInfo* sceneInfo(const ServiceHost& host);
    LWTimeInfo* timeInfo(const ServiceHost& host);
    LWCompInfo* compInfo();
    LWInterfaceInfo* interfaceInfo(const ServiceHost& host);
    LWBackdropInfo* backdropInfo(const ServiceHost& host);
    LWFogInfo* fogInfo(const ServiceHost& host);

private:
    LWSceneInfo scene_{};
    std::string sceneName_, sceneFile_;
    LWTimeInfo time_{};
    LWCompInfo comp_{};
    LWInterfaceInfo interface_{};
    LWItemID noSelection_[1] = {LWITEM_NULL};
    LWBackdropInfo backdrop_{};
    LWFogInfo fog_{};
};

} // namespace refhost
