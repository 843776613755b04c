// Drawing the gradient strip: the dark edge bands, the gradient's colours column by column and a
// marker for every key, into an off-screen raster that is then copied into the panel.
#pragma once

#include "framework/host/lwpanel.h"
#include "framework/host/lwraster.h"
#include "tint/strip_geometry.h"
#include "tint/tint_gradient.h"

namespace varnix {

// A colour component 0 .. 1 as a byte.
int stripByte(double component);

// Draws the strip of `panel` at its hot area. Nothing is drawn when the raster services are
// missing or refuse a raster of the strip's size. `draw` measures the label text (may be null:
// no labels then).
void drawStrip(const TintGradient& gradient, const StripGeometry& strip, LWPanelID panel,
               const LWRasterFuncs& rasters, const LWDrawFuncs* draw);

} // namespace varnix
