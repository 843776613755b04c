// Off-screen rasters: drawn apart from the panel and copied into its canvas by blitPanel.
#include <gtest/gtest.h>

#include "framework/host/lwpanel.h"
#include "refhost/panels/classic_panel.h"
#include "refhost/panels/offscreen_raster.h"
#include "refhost/panels/panel_host.h"

namespace refhost {
namespace {

TEST(OffscreenRasterTest, BlitCopiesTheBlockIntoThePanelCanvas) {
    PanelHost host;
    ClassicPanel* panel = host.create("Panel");
    panel->sizeCanvas();
    LWRasterFuncs& r = *rasterFunctions();
    LWRasterID raster = r.create(4, 3, 0);
    ASSERT_NE(raster, nullptr);
    r.drawRGBBox(raster, 300, -5, 7, 0, 0, 4, 3); // components clamped
    r.drawPixel(raster, LWP_BLACK, 3, 2);
    r.eraseBox(raster, 0, 0, 1, 1);
    r.blitPanel(raster, 0, 0, panel->id(), 20, 10, 4, 3);
    r.destroy(raster);
    const PanelCanvas& c = panel->canvas();
    EXPECT_EQ(c.pixel(19, 10), kPanelBackground);
    EXPECT_EQ(c.pixel(20, 10), kPanelBackground); // the erased corner
    EXPECT_EQ(c.pixel(21, 10), (PanelRgb{255, 0, 7}));
    EXPECT_EQ(c.pixel(23, 12), (PanelRgb{0, 0, 0}));
    EXPECT_EQ(c.pixel(24, 12), kPanelBackground);
}

TEST(OffscreenRasterTest, RefusesSizesOutOfRange) {
    LWRasterFuncs& r = *rasterFunctions();
    for (int side : {0, -3, PanelCanvas::kMaxSide + 1}) {
        EXPECT_EQ(r.create(side, 5, 0), nullptr) << side;
        EXPECT_EQ(r.create(5, side, 0), nullptr) << side;
    }
}

} // namespace
} // namespace refhost
