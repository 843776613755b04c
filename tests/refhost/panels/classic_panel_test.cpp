// Classic panels through the table the module sees: controls and their hot areas, presses and
// drags as the host reports them (by host version), open and close with results, attributes,
// and drawing order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/host/lwmodule.h"
#include "framework/host/lwpanel.h"
#include "refhost/panels/classic_panel.h"
#include "refhost/panels/panel_functions.h"
#include "refhost/panels/panel_host.h"

namespace refhost {
namespace {

PanelHost* testHost = nullptr;

LWPanelID createInTestHost(const char* title) {
    return testHost->create(title)->id();
}

// What the callbacks saw, in order.
struct Seen {
    const LWPanelFuncs* funcs = nullptr;
    std::vector<std::string> calls;
    std::vector<LWAreaValue> values;
    std::vector<int> mouseX, mouseY, qualifiers, results;
};

class ClassicPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        testHost = &host;
        seen.funcs = &funcs;
    }
    void TearDown() override { testHost = nullptr; }

    // A panel with one 268 x 20 drag area whose callbacks record into `seen`.
    LWControlID addArea(LWPanelID panel, const char* label = "Tint Colors") {
        LWPanControlDesc desc{LWT_AREA, 268, 20, nullptr};
        LWControlID c = funcs.addControl(panel, LWCTL_DRAG_AREA, &desc, label);
        void* data = &seen;
        LWCtlEventFunc* event = [](LWControlID control, void* userData) {
            auto* s = static_cast<Seen*>(userData);
            LWAreaValue v{};
            int mx = 0, my = 0;
            s->funcs->ctlGet(control, CTL_VALUE, &v);
            s->funcs->ctlGet(control, CTL_MOUSEX, &mx);
            s->funcs->ctlGet(control, CTL_MOUSEY, &my);
            s->values.push_back(v);
            s->mouseX.push_back(mx);
            s->mouseY.push_back(my);
            s->calls.push_back("event");
        };
        LWCtlDrawFunc* draw = [](LWControlID, void* userData, int mode) {
            static_cast<Seen*>(userData)->calls.push_back("draw " + std::to_string(mode));
        };
        funcs.ctlSet(c, CTL_USERDATA, &data);
        funcs.ctlSet(c, CTL_USEREVENT, &event);
        funcs.ctlSet(c, CTL_USERDRAW, &draw);
        return c;
    }

    PanelHost host;
    LWPanelFuncs funcs = makePanelFunctions(createInTestHost);
    Seen seen;
};

int hotAttribute(const LWPanelFuncs& funcs, LWControlID c, int attribute) {
    int v = -1;
    funcs.ctlGet(c, attribute, &v);
    return v;
}

TEST_F(ClassicPanelTest, MousePositionsFollowTheHostVersionRule) {
    struct Case {
        int major, minor;
        bool relative;
    };
    for (const Case& v :
         {Case{9, 6, true}, Case{8, 5, true}, Case{8, 4, false}, Case{7, 9, false}}) {
        seen = {};
        seen.funcs = &funcs;
        host.setHostVersion(v.major, v.minor);
        LWPanelID panel = funcs.create("Strip");
        LWControlID area = addArea(panel);
        const int hx = hotAttribute(funcs, area, CTL_HOTX),
                  hy = hotAttribute(funcs, area, CTL_HOTY);
        EXPECT_EQ(hotAttribute(funcs, area, CTL_HOTW), 268);
        EXPECT_EQ(hotAttribute(funcs, area, CTL_HOTH), 20);
        ASSERT_EQ(funcs.open(panel, PANF_CANCEL | PANF_MOUSETRAP), 1);
        ClassicPanel& p = *ClassicPanel::from(panel);

        EXPECT_FALSE(p.press(hx - 1, hy)) << "left of the hot area";
        ASSERT_TRUE(p.press(hx + 30, hy + 4));
        ASSERT_TRUE(p.drag(hx + 300, hy - 7)) << "a held press follows the mouse outside";
        ASSERT_EQ(seen.values.size(), 2u);
        EXPECT_EQ(seen.values[0].x, 30);
        EXPECT_EQ(seen.values[0].y, 4);
        EXPECT_EQ(seen.values[0].dragging, 0);
        EXPECT_EQ(seen.values[1].x, 300);
        EXPECT_EQ(seen.values[1].y, -7);
        EXPECT_EQ(seen.values[1].dragging, 1);
        const int ox = v.relative ? 0 : hx, oy = v.relative ? 0 : hy;
        EXPECT_EQ(seen.mouseX[0], 30 + ox) << v.major << "." << v.minor;
        EXPECT_EQ(seen.mouseY[0], 4 + oy);
        EXPECT_EQ(seen.mouseX[1], 300 + ox);
        p.release();
        EXPECT_FALSE(p.drag(hx, hy)) << "no press held";
        funcs.destroy(panel);
    }
}

TEST_F(ClassicPanelTest, QualifiersAreHeldFromPressToRelease) {
    LWPanelID panel = funcs.create("Strip");
    LWControlID area = addArea(panel);
    static int qualifiersInEvent = -1;
    void* data = panel;
    LWCtlEventFunc* event = [](LWControlID control, void* userData) {
        (void)control;
        ClassicPanel::from(static_cast<LWPanelID>(userData))
            ->get(PAN_QUALIFIERS, &qualifiersInEvent);
    };
    LWCtlDrawFunc* noDraw = nullptr;
    funcs.ctlSet(area, CTL_USERDATA, &data);
    funcs.ctlSet(area, CTL_USEREVENT, &event);
    funcs.ctlSet(area, CTL_USERDRAW, &noDraw);
    funcs.open(panel, PANF_MOUSETRAP);
    ClassicPanel& p = *ClassicPanel::from(panel);
    const int hx = hotAttribute(funcs, area, CTL_HOTX), hy = hotAttribute(funcs, area, CTL_HOTY);
    p.press(hx + 1, hy + 1, IQ_SHIFT);
    EXPECT_EQ(qualifiersInEvent, IQ_SHIFT);
    p.drag(hx + 5, hy + 1);
    EXPECT_EQ(qualifiersInEvent, IQ_SHIFT);
    p.release();
    int now = -1;
    funcs.get(panel, PAN_QUALIFIERS, &now);
    EXPECT_EQ(now, 0);
}

TEST_F(ClassicPanelTest, CloseHandlerSeesTheResultOfOkOrCancel) {
    struct Case {
        const char* how;
        void (*close)(ClassicPanel&, const LWPanelFuncs&);
        std::vector<int> results; // as the close handler saw them
    };
    const Case cases[] = {
        {"OK", [](ClassicPanel& p, const LWPanelFuncs&) { p.clickOk(); }, {1}},
        {"Cancel", [](ClassicPanel& p, const LWPanelFuncs&) { p.clickCancel(); }, {0}},
        {"module closes", [](ClassicPanel& p, const LWPanelFuncs& f) { f.close(p.id()); }, {1}},
        {"closed twice",
         [](ClassicPanel& p, const LWPanelFuncs& f) {
             p.clickCancel();
             f.close(p.id());
             p.clickOk();
         },
         {0}},
    };
    for (const Case& c : cases) {
        seen = {};
        seen.funcs = &funcs;
        LWPanelID panel = funcs.create("Panel");
        void* data = &seen;
        LWPanHookFunc* onClose = [](LWPanelID id, void* userData) {
            auto* s = static_cast<Seen*>(userData);
            int result = -1;
            s->funcs->get(id, PAN_RESULT, &result);
            s->results.push_back(result);
        };
        funcs.set(panel, PAN_USERDATA, &data);
        funcs.set(panel, PAN_USERCLOSE, &onClose);
        ASSERT_EQ(funcs.open(panel, PANF_CANCEL | PANF_MOUSETRAP), 1);
        EXPECT_EQ(funcs.handle(panel, 0), 1);
        EXPECT_EQ(ClassicPanel::from(panel)->openFlags(), PANF_CANCEL | PANF_MOUSETRAP);
        c.close(*ClassicPanel::from(panel), funcs);
        EXPECT_EQ(seen.results, c.results) << c.how;
        EXPECT_EQ(funcs.handle(panel, 0), 0) << c.how;
        funcs.destroy(panel);
    }
    EXPECT_TRUE(host.panels().empty());
}

TEST_F(ClassicPanelTest, OpenCanBeRefusedAndBlockingOpensAnswerTheResult) {
    LWPanelID panel = funcs.create("Panel");
    host.refuseOpens(true);
    EXPECT_EQ(funcs.open(panel, PANF_CANCEL), 0);
    EXPECT_FALSE(ClassicPanel::from(panel)->isOpen());
    host.refuseOpens(false);
    host.setBlockingDriver([](ClassicPanel& p) { p.clickCancel(); });
    EXPECT_EQ(funcs.open(panel, PANF_BLOCKING | PANF_CANCEL), 0);
    host.setBlockingDriver(nullptr);
    EXPECT_EQ(funcs.open(panel, PANF_BLOCKING | PANF_CANCEL), 1);
    EXPECT_FALSE(ClassicPanel::from(panel)->isOpen());
}

TEST_F(ClassicPanelTest, AttributesReadBackAndControlsAreWalkedInOrder) {
    LWPanelID panel = funcs.create("Varnix by Ostrel Digital - Skin");
    const char* title = nullptr;
    funcs.get(panel, PAN_TITLE, &title);
    EXPECT_STREQ(title, "Varnix by Ostrel Digital - Skin");
    int version = 0;
    funcs.get(panel, PAN_VERSION, &version);
    EXPECT_EQ(version, funcs.version);
    int resultBefore = 7;
    funcs.set(panel, PAN_RESULT, &resultBefore); // read-only: ignored
    int result = -1;
    funcs.get(panel, PAN_RESULT, &result);
    EXPECT_EQ(result, 1);

    LWControlID first = addArea(panel, "First");
    LWControlID second = addArea(panel, "");
    LWPanControlDesc xdesc{LWT_XPANEL, 200, 80, reinterpret_cast<LWXPanelID>(&seen)};
    LWControlID third = funcs.addControl(panel, LWCTL_XPANEL, &xdesc, "View");
    ASSERT_NE(third, nullptr);
    LWXPanelID held = nullptr;
    funcs.ctlGet(third, CTL_VALUE, &held);
    EXPECT_EQ(held, xdesc.xpanel);
    EXPECT_EQ(funcs.nextControl(panel, nullptr), first);
    EXPECT_EQ(funcs.nextControl(panel, first), second);
    EXPECT_EQ(funcs.nextControl(panel, second), third);
    EXPECT_EQ(funcs.nextControl(panel, third), nullptr);
    // Stacked top to bottom without overlap, all hot areas inside the panel.
    int w = 0, h = 0;
    funcs.get(panel, PAN_W, &w);
    funcs.get(panel, PAN_H, &h);
    int bottom = 0;
    for (LWControlID c : {first, second, third}) {
        const int y = hotAttribute(funcs, c, CTL_HOTY);
        EXPECT_GE(y, bottom);
        bottom = y + hotAttribute(funcs, c, CTL_HOTH);
        EXPECT_LE(hotAttribute(funcs, c, CTL_HOTX) + hotAttribute(funcs, c, CTL_HOTW), w);
        EXPECT_LE(bottom, h);
    }

    LWPanControlDesc bad{LWT_AREA, 0, 20, nullptr};
    EXPECT_EQ(funcs.addControl(panel, LWCTL_DRAG_AREA, &bad, "x"), nullptr);
    LWPanControlDesc noView{LWT_XPANEL, 10, 10, nullptr};
    EXPECT_EQ(funcs.addControl(panel, LWCTL_XPANEL, &noView, "x"), nullptr);
    LWPanControlDesc area{LWT_AREA, 10, 10, nullptr};
    EXPECT_EQ(funcs.addControl(panel, "SliderControl", &area, "x"), nullptr);
}

TEST_F(ClassicPanelTest, DrawRunsControlsThenTheUserHookIntoTheCanvas) {
    LWPanelID panel = funcs.create("Panel");
    LWControlID area = addArea(panel);
    void* data = &seen;
    LWPanHookFunc* onDraw = [](LWPanelID id, void* userData) {
        auto* s = static_cast<Seen*>(userData);
        s->calls.push_back("panel draw");
        s->funcs->drawFuncs->drawRGBBox(id, 10, 20, 30, 0, 0, 3, 2);
    };
    LWPanKeyFunc* onKey = [](LWPanelID, void* userData, int key) {
        static_cast<Seen*>(userData)->calls.push_back("key " + std::to_string(key));
    };
    funcs.set(panel, PAN_USERDATA, &data);
    funcs.set(panel, PAN_USERDRAW, &onDraw);
    funcs.set(panel, PAN_USERKEYS, &onKey);
    EXPECT_FALSE(ClassicPanel::from(panel)->typeKey('a')) << "a closed panel takes no keys";
    funcs.open(panel, PANF_CANCEL);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"draw 3", "panel draw"}));
    seen.calls.clear();
    funcs.ctlDraw(area, DR_REFRESH);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"draw 3"}));
    PanelCanvas& canvas = ClassicPanel::from(panel)->canvas();
    EXPECT_EQ(canvas.pixel(2, 1), (PanelRgb{10, 20, 30}));
    EXPECT_EQ(canvas.pixel(3, 1), kPanelBackground);
    funcs.drawFuncs->drawBox(panel, LWP_WHITE, 5, 5, 1, 1);
    EXPECT_EQ(canvas.pixel(5, 5), (PanelRgb{255, 255, 255}));
    EXPECT_EQ(funcs.drawFuncs->textHeight(panel, "50"), panelFontHeight());
    EXPECT_EQ(funcs.drawFuncs->textWidth(panel, "50"), panelTextWidth("50"));
    seen.calls.clear();
    EXPECT_TRUE(ClassicPanel::from(panel)->typeKey('a'));
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"key 97"}));
}

TEST_F(ClassicPanelTest, ColourPickerAnswersInQueueOrderThenCancels) {
    host.queueColour(PickedColour{0.25f, 0.5f, 1.0f});
    host.queueColour(std::nullopt);
    LWColorPickLocal local{};
    local.title = "Color";
    local.red = 0.1f;
    EXPECT_EQ(host.pickColour(LWCOLORPICK_VERSION, &local), 0);
    EXPECT_EQ(local.result, 1);
    EXPECT_FLOAT_EQ(local.green, 0.5f);
    for (int i = 0; i < 2; ++i) { // the queued Cancel, then nothing queued
        local.result = 9;
        EXPECT_EQ(host.pickColour(LWCOLORPICK_VERSION, &local), 0);
        EXPECT_EQ(local.result, 0);
    }
    EXPECT_EQ(host.pickColour(3, &local), AFUNC_BADVERSION);
    ASSERT_EQ(host.colourRequests().size(), 3u);
    EXPECT_EQ(host.colourRequests()[0].title, "Color");
    EXPECT_FLOAT_EQ(host.colourRequests()[0].start.red, 0.1f);
}

} // namespace
} // namespace refhost
