// Off-screen rasters ("RasterServices"): the module draws a block of pixels away from the panel
// and copies it into the panel's canvas at once.
#pragma once

#include "framework/host/lwraster.h"
#include "refhost/panels/panel_canvas.h"

namespace refhost {

// A raster is a canvas of its own; blitPanel copies into a ClassicPanel's canvas.
struct OffscreenRaster {
    PanelCanvas canvas;
    static OffscreenRaster* from(LWRasterID id) { return reinterpret_cast<OffscreenRaster*>(id); }
    LWRasterID id() { return reinterpret_cast<LWRasterID>(this); }
};

// The table. create answers null for a side of 0 or less or above PanelCanvas::kMaxSide (and
// when memory runs out); every drawing call with a null raster or panel does nothing.
LWRasterFuncs* rasterFunctions();

} // namespace refhost
