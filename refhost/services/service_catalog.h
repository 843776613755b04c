// Which services each host mode leaves out.
//
// The modeler has no scene: it withholds the item, object, scene, time, camera, light, bone,
// backdrop, fog, compositing, interface and particle services and the Layout command interface
// (kModelerWithheld). A render node has no user interface: it withholds the panels, requesters,
// pickers, editors and the interface information (kRenderNodeWithheld). Layout withholds nothing.
#pragma once

#include <span>
#include <string_view>

#include "refhost/core/host_mode.h"

namespace refhost {

inline constexpr std::string_view kModelerWithheld[] = {
    "LW Item Info 3",     "LW Object Info 4",     "LW Object Info 5",    "LW Scene Info 3",
    "LW Time Info",       "LW Camera Info 2",     "LW Light Info 3",     "LW Bone Info 3",
    "LW Backdrop Info 2", "LW Fog Info",          "LW Compositing Info", "LW Interface Info 3",
    "Particle Services",  "LW Command Interface",
};

inline constexpr std::string_view kRenderNodeWithheld[] = {
    "Color Picker",         "File Request 2",  "File Request",
    "File Type Pattern",    "LWPanelServices", "Preview Functions",
    "RasterServices",       "LWShelfFuncs",    "SurfaceEditor Functions",
    "Texture Editor 2",     "LWXPanel",        "LW Interface Info 3",
    "LW Command Interface",
};

// The names `mode` withholds.
std::span<const std::string_view> withheldInMode(HostMode mode);
bool modeWithholds(HostMode mode, std::string_view name);

} // namespace refhost
