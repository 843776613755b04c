// The user-interface services of the reference host as tables: classic panels, rasters and the
// colour picker, over the current service host's PanelHost.
#pragma once

namespace refhost {

struct UserInterfaceServices {
    void* panels;       // LWPanelFuncs
    void* rasters;      // LWRasterFuncs
    void* colourPicker; // LWColorActivateFunc
};

// The tables, made once; their functions reach the current host (null or nothing without one).
const UserInterfaceServices& userInterfaceServices();

} // namespace refhost
