// Off-screen rasters ("RasterServices"): draw into an image, then copy it to a panel at once.
#pragma once

#include "framework/host/lwtypes.h"

extern "C" {

#define LWRASTERFUNCS_GLOBAL "RasterServices"

// Raster coordinates are pixels from the top-left corner; drawing outside is clipped. `color` is
// a panel palette index (LWP_* of lwpanel.h); r, g, b are bytes 0 .. 255. User-interface thread.
typedef struct st_LWRasterFuncs {
    LWRasterID (*create)(int width, int height, int flags); // null on failure
    void (*destroy)(LWRasterID raster);
    void (*drawPixel)(LWRasterID raster, int color, int x, int y);
    void (*drawRGBPixel)(LWRasterID raster, int r, int g, int b, int x, int y);
    void (*drawLine)(LWRasterID raster, int color, int x1, int y1, int x2, int y2);
    void (*drawBox)(LWRasterID raster, int color, int x, int y, int w, int h);
    void (*drawRGBBox)(LWRasterID raster, int r, int g, int b, int x, int y, int w, int h);
    void (*eraseBox)(LWRasterID raster, int x, int y, int w, int h); // panel background
    void (*drawBorder)(LWRasterID raster, int indent, int x, int y, int w, int h);
    // Text in the panel font, its top-left corner at (x, y).
    void (*drawText)(LWRasterID raster, const char* text, int color, int x, int y);
    // Copy the w x h block at (srcX, srcY) of the raster to (dstX, dstY) of the panel.
    void (*blitPanel)(LWRasterID raster, int srcX, int srcY, LWPanelID panel, int dstX, int dstY,
                      int w, int h);
} LWRasterFuncs;

} // extern "C"
