#include "refhost/services/minimal_services.h"

#include <cstring>

#include "framework/host/lwenvel.h"
#include "framework/host/lwglobsrv.h"
#include "framework/host/lwhost.h"
#include "framework/host/lwimage.h"
#include "framework/host/lwmodule.h"
#include "framework/host/lwpanel.h"
#include "framework/host/lwprtcl.h"
#include "framework/host/lwraster.h"
#include "framework/host/lwrender.h"
#include "framework/host/lwsurf.h"
#include "framework/host/lwtxtr.h"
#include "framework/host/lwvparm.h"
#include "framework/host/lwxpanel.h"
#include "refhost/particles/particle_services.h"
#include "refhost/services/envelope_functions.h"
#include "refhost/services/file_io_service.h"
#include "refhost/services/image_list_service.h"
#include "refhost/services/service_host.h"
#include "refhost/services/surface_functions.h"
#include "refhost/services/surface_images.h"
#include "refhost/services/texture_functions.h"
#include "refhost/services/user_interface_services.h"
#include "refhost/services/zero_stub.h"
#include "refhost/xpanels/xpanel_host.h"

namespace refhost {

namespace {

// Stands in for the user-interface services the module acquires but never calls: distinct,
// non-null, never read.
struct OpaqueTable {
    void* reserved[8] = {};
};
OpaqueTable fileRequest2, fileRequest, fileTypePattern, previewFuncs, shelfFuncs, surfaceEditor,
    textureEditor;

using CI = LWChannelInfo;
LWChannelInfo channelInfo =
    stubTable<CI>(&CI::nextGroup, &CI::nextChannel, &CI::groupName, &CI::channelName,
                  &CI::groupParent, &CI::channelType, &CI::channelEvaluate, &CI::channelEnvelope);

using DR = DynaReqFuncs;
DynaReqFuncs dynaRequest = stubTable<DR>(&DR::create, &DR::destroy, &DR::post);

int dynaConvert(const DynaValue*, DynaValue*, const void*) {
    return 0;
}

LWFileIOFuncs fileIO = fileIoFunctions();

LWImageUtil imageUtil{};

void initMP(LWMicropol* mp) {
    if (!mp) return;
    std::memset(static_cast<void*>(mp), 0, sizeof *mp);
    for (int i = 0; i < 3; ++i) {
        mp->oScl[i] = 1.0;
        mp->oXfrm[i * 4] = 1.0;
        mp->wXfrm[i * 4] = 1.0;
    }
    mp->cosine = 1.0;
}

LWVParmFuncs makeVParmFuncs() {
    using VP = LWVParmFuncs;
    VP t = stubTable<VP>(&VP::create, &VP::destroy, &VP::setup, &VP::copy, &VP::load, &VP::save,
                         &VP::getVal, &VP::setVal, &VP::getState, &VP::setState);
    t.initMP = initMP;
    return t;
}
LWVParmFuncs vparmFuncs = makeVParmFuncs();

using BI = LWBoneInfo;
LWBoneInfo boneInfo = stubTable<BI>(&BI::flags, &BI::restParam, &BI::restLength, &BI::limits,
                                    &BI::weightMap, &BI::strength, &BI::falloff);

using GP = LWGlobalPool;
LWGlobalPool globalPool =
    stubTable<GP>(&GP::first, &GP::next, &GP::ID, &GP::size, &GP::find, &GP::create);

int commandFunc(const char*) {
    return 0;
}

const char* directoryInfo(const char* kind) {
    ServiceHost* host = ServiceHost::current();
    return host && kind ? host->directory(kind) : nullptr;
}


template <typename F> void* functionService(F* fn) {
    return reinterpret_cast<void*>(fn);
}

} // namespace

void registerMinimalServices(ServiceHost& host) {
    host.setService("Channel Info 2", &channelInfo);
    host.setService("Directory Info", functionService(&directoryInfo));
    host.setService("LWM: Dynamic Conversion", functionService(&dynaConvert));
    host.setService("LWM: Dynamic Request 2", &dynaRequest);
    host.setService("Animation Envelopes", envelopeFunctionsTable());
    host.setService("File IO", &fileIO);
    registerImageListService(host);
    host.setService("Image Utility", &imageUtil);
    forgetSurfaceImages(host);
    host.setService("Surface Functions 2", surfaceFunctionsTable());
    host.setService("Texture Functions 2", textureFunctionsTable());
    host.setService("LWVParmFuncs 2", &vparmFuncs);

    host.setService("Color Picker", userInterfaceServices().colourPicker);
    host.setService("File Request 2", &fileRequest2);
    host.setService("File Request", &fileRequest);
    host.setService("File Type Pattern", &fileTypePattern);
    host.setService("LWPanelServices", userInterfaceServices().panels);
    host.setService("Preview Functions", &previewFuncs);
    host.setService("RasterServices", userInterfaceServices().rasters);
    host.setService("LWShelfFuncs", &shelfFuncs);
    host.setService("SurfaceEditor Functions", &surfaceEditor);
    host.setService("Texture Editor 2", &textureEditor);
    host.setService("LWXPanel", const_cast<LWXPanelFuncs*>(XPanelHost::table()));

    host.setService("LW Bone Info 3", &boneInfo);
    host.setService("Global Memory", &globalPool);
    host.setService(LWPSYSFUNCS_GLOBAL, ParticleServices::table());
    host.setService("LW Command Interface", functionService(&commandFunc));
}

} // namespace refhost
