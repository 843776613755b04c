// The scene-side host headers compile together, keep the values the host fixes, and keep handles
// and records pointer-sized where the host stores addresses.
#include "framework/host/lwcustobj.h"
#include "framework/host/lwenvel.h"
#include "framework/host/lwglobsrv.h"
#include "framework/host/lwhandler.h"
#include "framework/host/lwio.h"
#include "framework/host/lwmeshes.h"
#include "framework/host/lwprtcl.h"
#include "framework/host/lwrender.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace {

// Values fixed by the host.
static_assert(LWCOFL_SELECTED == 1 && LWLPAT_DOT == 1 && LWCSYS_WORLD == 0);
static_assert(LWIO_OBJECT == 0 && LWIO_SCENE == 1);
static_assert(LWITEM_RADIOSITY_NUMBER == 0x21000000u && LWITEM_CAUSTICS_NUMBER == 0x22000000u);
static_assert(LWSYS_LAYOUT == 0 && LWSYS_MODELER == 0x10000000u &&
              LWSYS_SCREAMERNET == 0x20000000u);
static_assert(LWSRVF_DISABLED == 1);
static_assert(LWOSHAD_SELF == 1 && LWOSHAD_CAST == 2 && LWOSHAD_RECEIVE == 4);
static_assert(LWOBJF_MATTE == 0x20);
static_assert(LWROPT_SHADOWTRACE == 1 && LWROPT_REFLECTTRACE == 2 && LWROPT_REFRACTTRACE == 4 &&
              LWROPT_DEPTHOFFIELD == 0x40);
static_assert(LWPSB_POS == 0x1 && LWPSB_SIZ == 0x2 && LWPSB_SCL == 0x4 && LWPSB_ROT == 0x8 &&
              LWPSB_VEL == 0x10 && LWPSB_ID == 0x800 && LWPSB_ENB == 0x1000 && LWPST_ALIVE == 1);
static_assert(LWCUSTOMOBJ_VERSION == 5 && LWVOLUMETRIC_VERSION == 4 && LWPIXELFILTER_VERSION == 4 &&
              LWSHADER_VERSION == 4 && LWINTERFACE_VERSION == 4);

// Four-character IDs pack the first character into the most significant byte.
static_assert(LWVMAP_WGHT == 0x57474854u);
static_assert(LWVMAP_WGHT == LWID_('W', 'G', 'H', 'T'));
static_assert(LWPTAG_SURF == LWID_('S', 'U', 'R', 'F'));
static_assert(LWPOLTYPE_FACE == LWID_('F', 'A', 'C', 'E'));

// Product word decoding: major 9, minor 6, build 0x123, product 1.
static_assert(LWINF_GETMAJOR(0x00961231u) == 9 && LWINF_GETMINOR(0x00961231u) == 6 &&
              LWINF_GETBUILD(0x00961231u) == 0x123 && LWINF_GETPRODUCT(0x00961231u) == 1);

// Handles are pointer-sized, so no two distinct host objects can collide.
static_assert(sizeof(LWItemID) == sizeof(void*) && sizeof(LWPntID) == sizeof(void*) &&
              sizeof(LWPolID) == sizeof(void*) && sizeof(LWPSysID) == sizeof(void*) &&
              sizeof(LWPSBufID) == sizeof(void*) && sizeof(LWMutexID) == sizeof(void*) &&
              sizeof(LWVMapID) == sizeof(void*) && sizeof(LWInstance) == sizeof(void*));

// Version 5 object functions extend version 4 without moving them.
static_assert(offsetof(LWObjectInfo5, base) == 0 &&
              offsetof(LWObjectInfo5, matteColor) == sizeof(LWObjectInfo));

TEST(SceneServices, serviceNamesAreTheHostsExactly) {
    const std::pair<std::string_view, std::string_view> names[] = {
        {LWITEMINFO_GLOBAL, "LW Item Info 3"},
        {LWOBJECTINFO_GLOBAL, "LW Object Info 4"},
        {LWOBJECTINFO5_GLOBAL, "LW Object Info 5"},
        {LWSCENEINFO_GLOBAL, "LW Scene Info 3"},
        {LWCAMERAINFO_GLOBAL, "LW Camera Info 2"},
        {LWTIMEINFO_GLOBAL, "LW Time Info"},
        {LWBONEINFO_GLOBAL, "LW Bone Info 3"},
        {LWCOMPINFO_GLOBAL, "LW Compositing Info"},
        {LWINTERFACEINFO_GLOBAL, "LW Interface Info 3"},
        {LWMESSAGEFUNCS_GLOBAL, "Info Messages 2"},
        {LWINSTUPDATE_GLOBAL, "Instance Update"},
        {LWSCENEOBJECTS_GLOBAL, "Scene Objects 4"},
        {LWMTUTILFUNCS_GLOBAL, "MultiThreading Utilities"},
        {LWFILEIOFUNCS_GLOBAL, "File IO"},
        {LWDIRINFOFUNC_GLOBAL, "Directory Info"},
        {LWPRODUCTINFO_GLOBAL, "Product Info"},
        {LWSYSTEMID_GLOBAL, "System ID"},
        {LWLOCALEINFO_GLOBAL, "Locale Info"},
        {LWGLOBALPOOL_GLOBAL, "Global Memory"},
        {LWCOMMANDINTERFACE_GLOBAL, "LW Command Interface"},
        {LWCHANNELINFO_GLOBAL, "Channel Info 2"},
        {LWDYNACONVERTFUNC_GLOBAL, "LWM: Dynamic Conversion"},
        {LWDYNAREQFUNCS_GLOBAL, "LWM: Dynamic Request 2"},
        {LWENVELOPEFUNCS_GLOBAL, "Animation Envelopes"},
        {LWPSYSFUNCS_GLOBAL, "Particle Services"},
        {LWCUSTOMOBJ_HCLASS, "CustomObjHandler"},
        {LWCUSTOMOBJ_ICLASS, "CustomObjInterface"},
        {LWVOLUMETRIC_HCLASS, "VolumetricHandler"},
        {LWPIXELFILTER_HCLASS, "PixelFilterHandler"},
        {LWSHADER_HCLASS, "ShaderHandler"},
        {LWSHADER_ICLASS, "ShaderInterface"},
        {LWDIR_TEMP, "Temp"},
    };
    for (const auto& [declared, expected] : names)
        EXPECT_EQ(declared, expected);
}

TEST(SceneServices, pseudoLightsAreTheHostsItemNumbers) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(LWITEM_RADIOSITY), 0x21000000u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(LWITEM_CAUSTICS), 0x22000000u);
    EXPECT_NE(LWITEM_RADIOSITY, LWITEM_NULL);
}

} // namespace
