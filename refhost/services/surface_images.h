// The images a surface's reflection and refraction options show as spherical maps: image clips of
// the surface's object file, looked up from the object's folder and the scene's folders as its
// texture images are (image_store.h). Both the host's own shading and the "ReflectionImage" and
// "RefractionImage" answers of getImg read them through here, so the two see the same pixels.
#pragma once

#include "framework/host/lwimage.h"
#include "refhost/scene/surface.h"

namespace refhost {

class ServiceHost;
class TextureImage;

enum class SurfaceImage { Reflection, Refraction };

// Null when the surface names no such clip, the clip is not a still image, or the image cannot be
// found (the image store warns once). Found once per host and surface; thread-safe.
const TextureImage* surfaceImage(const ServiceHost& host, const Surface& surface,
                                 SurfaceImage which);

// The image list's handle of `image` (null for null).
LWImageID imageHandle(const TextureImage* image);

// Forgets what was found for `host`: a new host may reuse an old one's address.
void forgetSurfaceImages(const ServiceHost& host);

} // namespace refhost
