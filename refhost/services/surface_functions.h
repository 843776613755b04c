// "Surface Functions 2" over the current host's scene: every surface of every object mesh that
// some object item shows, found by name (within one object or scene-wide) and read channel by
// channel at the host's current time.
#pragma once

#include "framework/host/lwsurf.h"

namespace refhost {

// The table; its functions reach the scene through ServiceHost::current() and answer null or 0
// without a current host.
//  - Surface handles are the addresses of the scene's Surface records (valid while the scene's
//    meshes are unchanged).
//  - An object's name is the name of an item that shows its mesh, without a trailing clone number
//    " (n)" and a trailing ":Layer<n>".
//  - getFlt answers the channel's value(s) at the current time, envelopes evaluated, in a buffer
//    of the calling thread that the next getFlt on that thread overwrites. getEnv answers null:
//    the values of getFlt already follow the envelopes.
//  - getTex answers a texture handle (texture_functions.h) when some enabled block of the surface
//    modifies the channel. getImg answers "ReflectionImage" and "RefractionImage" (surface_images.h).
//  - byName and byObject lists stay valid until the current host changes.
LWSurfaceFuncs* surfaceFunctionsTable();

} // namespace refhost
