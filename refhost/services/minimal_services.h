// The rest of the services the module acquires, registered in one place: those modelled in
// files of their own (file I/O, the image list, envelopes, surface and texture functions, the
// colour picker, classic panels and rasters, XPanels, particles) and stand-ins for those the
// reference host does not model.
//
// The stand-ins answer null, zero or nothing (zero_stub.h), so the module sees an empty host for
// them: channel info, dynamic requests and conversion, image utilities, bone info, global memory
// and the command interface; the file requesters, preview, shelf, surface and texture editor
// tables are distinct non-null tables that are never read. Output arguments are left untouched;
// no stand-in hands out a handle that would lead to one. Two small functions do real work:
// "LWVParmFuncs 2" initMP resets a micro-polygon, and "Directory Info" answers the host's
// directories (ServiceHost::setDirectory; "Temp" is the system's temporary directory). Tables are
// static and shared by all hosts; replace a stand-in with ServiceHost::setService when its model
// exists.
#pragma once

namespace refhost {

class ServiceHost;

void registerMinimalServices(ServiceHost& host);

} // namespace refhost
