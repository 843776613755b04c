// The scene's image list ("LW Image List 3") and image utilities ("Image Utility").
#pragma once

#include "framework/host/lwtypes.h"

extern "C" {

#define LWIMAGELIST_GLOBAL "LW Image List 3"
#define LWIMAGEUTIL_GLOBAL "Image Utility"

// Pixel reads take integer coordinates, x from the left and y from the top, within
// 0 .. width-1 and 0 .. height-1; reads outside the image return black. Read-only during
// rendering and safe from any render thread.
typedef struct st_LWImageList {
    LWImageID (*first)(void);                // first image of the scene, or null
    LWImageID (*next)(LWImageID image);      // next one, or null after the last
    LWImageID (*load)(const char* filename); // add an image; null when it cannot be read
    const char* (*name)(LWImageID image);
    const char* (*filename)(LWImageID image, LWFrame frame);
    int (*isColor)(LWImageID image); // 0 for greyscale images
    void (*size)(LWImageID image, int* width, int* height);
    unsigned char (*luma)(LWImageID image, int x, int y);
    void (*RGB)(LWImageID image, int x, int y, unsigned char rgb[3]);
    unsigned char (*alpha)(LWImageID image, int x, int y);       // 255 for images without alpha
    void (*hdrRGB)(LWImageID image, int x, int y, float rgb[3]); // linear, may exceed 1
} LWImageList;

// Image utilities: acquired by the module, not otherwise used; kept opaque.
typedef struct st_LWImageUtil {
    void* reserved;
} LWImageUtil;

} // extern "C"
