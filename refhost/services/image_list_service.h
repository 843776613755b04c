// "LW Image List 3": the images of the current host's scene (the still clips of every loaded
// object, the reflection and refraction images surfaces name, the images of clip maps) followed by
// the images loaded through the list, in that order, each once.
//
// An image handle is a TextureImage kept by the ImageStore for the life of the program
// (refhost/textures/image_store.h). Pixel reads (luma, RGB, alpha, hdrRGB) take no lock and may
// run on any number of render threads; they trust the handle (null answers black), and read black
// outside the image. The other functions check that the store handed the image out.
#pragma once

#include "framework/host/lwimage.h"

namespace refhost {

class ServiceHost;

// Installs the table on `host`, with an empty list of loaded images.
void registerImageListService(ServiceHost& host);
LWImageList* imageListTable();

} // namespace refhost
