// The render and user-interface side of the host interface: the values the module and the
// reference host must agree on.
#include "framework/host/lwbackdrop.h"
#include "framework/host/lwfilter.h"
#include "framework/host/lwhost.h"
#include "framework/host/lwimage.h"
#include "framework/host/lwlight.h"
#include "framework/host/lwpanel.h"
#include "framework/host/lwraster.h"
#include "framework/host/lwraytrace.h"
#include "framework/host/lwshader.h"
#include "framework/host/lwsurf.h"
#include "framework/host/lwtxtr.h"
#include "framework/host/lwvolume.h"
#include "framework/host/lwvparm.h"
#include "framework/host/lwxpanel.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Values that saved scenes, the host's flag words and the module's routing depend on.
static_assert(LWVEF_COLOR == 2);
static_assert(LWVEF_RAYTRACE == 4);
static_assert((LWVOLF_SHADOWS | LWVOLF_REFLECTIONS | LWVOLF_REFRACTIONS) == 7);
static_assert(LWRT_SHADOW == 1);
static_assert(LWRT_REFLECTION == 2 && LWRT_REFRACTION == 4);
static_assert(LWBUF_DEPTH == 12 && LWBUF_RED == 32 && LWBUF_ALPHA == 35);
static_assert(LWBUF_GREEN == LWBUF_RED + 1 && LWBUF_BLUE == LWBUF_RED + 2);
static_assert((LWPFF_EVERYPASS | LWPFF_RAYTRACE) == 0xC0000000u);
static_assert(PANF_NOBUTT == 0x40);
static_assert((PANF_CANCEL | PANF_MOUSETRAP) == 0xA);
static_assert(LWT_XPANEL == 20);
static_assert(LWP_TEXT_ON_LIGHT == 0x102B && LWP_TEXT_ON_DARK == 0x102C);
static_assert(LWXPEVENT_VALUE == 2 && LWXP_VIEW == 1);
static_assert(LWLIGHT_DISTANT == 0 && LWLIGHT_POINT == 1 && LWLIGHT_SPOT == 2 &&
              LWLIGHT_LINEAR == 3 && LWLIGHT_AREA == 4);
static_assert(LWLFL_NO_DIFFUSE == 2 && LWLFL_NO_SPECULAR == 4);
static_assert(LWFOGF_BACKGROUND == 1 && LWFOG_NONLINEAR2 == 3);
static_assert(SURF_OPT_RAYTRACE == 1 && SURF_OPT_IMAGE == 2 && SURF_SIDE_DOUBLE == 3);

// Handles and the ray functions' source element are pointer-sized, so distinct things never
// compare equal after a round trip through a record.
static_assert(sizeof(LWMicropol::objID) == sizeof(void*));
static_assert(sizeof(LWVolumeAccess::sourceID) == sizeof(void*));
static_assert(sizeof(LWXPanelHint) == sizeof(void*));

TEST(RenderServices, serviceNamesAreTheHostsExactNames) {
    const struct {
        const char* declared;
        const char* expected;
    } cases[] = {
        {LWSURFACEFUNCS_GLOBAL, "Surface Functions 2"},
        {LWTEXTUREFUNCS_GLOBAL, "Texture Functions 2"},
        {LWVPARMFUNCS_GLOBAL, "LWVParmFuncs 2"},
        {LWIMAGELIST_GLOBAL, "LW Image List 3"},
        {LWIMAGEUTIL_GLOBAL, "Image Utility"},
        {LWLIGHTINFO_GLOBAL, "LW Light Info 3"},
        {LWBACKDROPINFO_GLOBAL, "LW Backdrop Info 2"},
        {LWFOGINFO_GLOBAL, "LW Fog Info"},
        {LWPANELFUNCS_GLOBAL, "LWPanelServices"},
        {LWRASTERFUNCS_GLOBAL, "RasterServices"},
        {LWXPANELFUNCS_GLOBAL, "LWXPanel"},
        {LWCOLORACTIVATEFUNC_GLOBAL, "Color Picker"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string_view(c.declared), c.expected);
}

int popCount(void*) {
    return 3;
}
const char* popName(void*, int) {
    return "entry";
}

// A hint list is a flat token array that the host walks tag by tag; the macros must lay out
// numbers and functions where the reader expects them.
TEST(RenderServices, hintMacrosLayOutTagsArgumentsAndEnd) {
    LWXPanelHint hints[] = {XpRANGE(0x8008, 0, 100, 1), XpPOPFUNCS(0x8007, popCount, popName),
                            XpDIVADD(0x8003), XpEND};
    ASSERT_EQ(sizeof(hints) / sizeof(hints[0]), 5u + 4u + 2u + 1u);
    EXPECT_EQ(hints[1], XpH(0x8008));
    EXPECT_EQ(reinterpret_cast<intptr_t>(hints[3]), 100);
    EXPECT_EQ(reinterpret_cast<LWXPanelPopCntFunc*>(hints[7])(nullptr), 3);
    EXPECT_EQ(hints[10], XpH(0x8003));
    EXPECT_EQ(hints[11], nullptr);
}

} // namespace
