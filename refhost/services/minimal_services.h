// Minimal tables for the services the module acquires that the reference host does not model
// yet: channels, dynamic values and requesters, envelopes, file I/O, images, surfaces, textures,
// variant parameters, bones, global memory, particles, commands, panels, rasters and the
// other user-interface services.
//
// Every function of these tables answers null, zero or nothing (zero_stub.h), so the module sees
// an empty host: no surfaces, images or particle systems to list, panels that cannot be
// made, files that cannot be opened, commands that fail, a colour picker that is cancelled. Output
// arguments are left untouched; no stand-in hands out a handle that would lead to one. Two
// functions do real work because nothing about them needs a model: "LWVParmFuncs 2" initMP
// resets a micro-polygon, and "Directory Info" answers the host's directories (ServiceHost::
// setDirectory; "Temp" is the system's temporary directory). Tables are static and shared by all
// hosts; replace one with ServiceHost::setService when its model exists.
#pragma once

namespace refhost {

class ServiceHost;

void registerMinimalServices(ServiceHost& host);

} // namespace refhost
