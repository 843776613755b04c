// XPanels of the reference host, driven from code over a small plug-in: what the panel learns
// from the plug-in's tables and hints, how values are shown and typed, and which of the
// plug-in's callbacks run in which order.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "refhost/xpanels/xpanel_driver.h"
#include "refhost/xpanels/xpanel_host.h"

namespace refhost {
namespace {

// The plug-in: its values, and every callback it heard, in order.
struct Plugin {
    int count = 3;
    int mode = 1;
    int flag = 0;
    double share = 0.25;
    double turn[3] = {0.0, 1.5707963267948966, 0.0};
    double sizes[3] = {0.5, 1.0, 2.0};
    int side = 0;
    const char* note = "two lines";
    std::vector<std::string> heard;
};

Plugin* current = nullptr;

void* get(void* inst, unsigned int vid) {
    auto* p = static_cast<Plugin*>(inst);
    switch (vid) {
    case 1: return &p->count;
    case 2: return &p->mode;
    case 3: return &p->share;
    case 4: return p->turn;
    case 5: return p->sizes;
    case 6: return const_cast<char*>(p->note);
    case 8: return &p->flag;
    case 9: return &p->side;
    default: return nullptr;
    }
}

int set(void* inst, unsigned int vid, void* value) {
    auto* p = static_cast<Plugin*>(inst);
    p->heard.push_back("set " + std::to_string(vid));
    switch (vid) {
    case 1: p->count = *static_cast<int*>(value); return LWXPRC_DFLT;
    case 2: p->mode = *static_cast<int*>(value); return LWXPRC_DFLT;
    case 3: p->share = *static_cast<double*>(value); return LWXPRC_DFLT;
    case 4: std::copy_n(static_cast<double*>(value), 3, p->turn); return LWXPRC_DFLT;
    case 5: std::copy_n(static_cast<double*>(value), 3, p->sizes); return LWXPRC_DFLT;
    case 8: return LWXPRC_NONE; // the plug-in keeps this one as it is
    default: return LWXPRC_NONE;
    }
}

int changed(LWXPanelID, unsigned int cid, unsigned int, int event) {
    current->heard.push_back("change " + std::to_string(cid) + " event " + std::to_string(event));
    return 0;
}
void clicked(LWXPanelID, int cid) {
    current->heard.push_back("click " + std::to_string(cid));
}
void destroyed(void* data) {
    static_cast<Plugin*>(data)->heard.push_back("destroyed");
}
int modeCount(void*) {
    return 3;
}
const char* modeName(void* data, int index) {
    static const char* names[] = {"Low", "Middle", "High"};
    return data == current && index >= 0 && index < 3 ? names[index] : nullptr;
}

const char* sides[] = {"Left", "Right", nullptr};

LWXPanelControl controls[] = {
    {1, "Count", "integer"}, {2, "Mode", "iPopChoice"},  {3, "Share", "percent"},
    {4, "Turn", "angle3"},   {5, "Sizes", "percent3"},   {6, "", "sInfo"},
    {7, "Reset", "vButton"}, {8, "Locked", "iBoolean"},  {9, "Side", "iPopChoice"},
    {0, nullptr, nullptr},
};
LWXPanelDataDesc values[] = {
    {1, "Count", "integer"}, {2, "Mode", "integer"},    {3, "Share", "percent"},
    {4, "Turn", "angle3"},   {5, "Sizes", "percent3"},  {6, "", "string"},
    {8, "Locked", "integer"}, {9, "Side", "integer"},   {0, nullptr, nullptr},
};

class XPanels : public ::testing::Test {
protected:
    void SetUp() override {
        current = &plugin;
        funcs = XPanelHost::table();
        id = funcs->create(LWXP_VIEW, controls);
        LWXPanelHint hints[] = {
            XpRANGE(1, 0, 10, 1), XpMIN(3, 0), XpMAX(3, 50),
            XpPOPFUNCS(2, modeCount, modeName), XpSTRLIST(9, sides),
            XpBUTNOTIFY(7, clicked), XpCHGNOTIFY(changed), XpDESTROYNOTIFY(destroyed),
            XpDIVADD(5), XpLABEL(7, "Reset All"), XpEND,
        };
        funcs->describe(id, values, get, set);
        funcs->hint(id, 0, hints);
        funcs->viewInst(id, &plugin);
        funcs->setData(id, 0, &plugin);
        view = host.find(id);
        ASSERT_NE(view, nullptr);
    }

    XPanelDriver driver() { return XPanelDriver(host, *view); }
    std::string shown(unsigned int cid) { return driver().state(cid).valueText; }

    Plugin plugin;
    XPanelHost host;
    const LWXPanelFuncs* funcs = nullptr;
    LWXPanelID id = nullptr;
    XPanelView* view = nullptr;
};

TEST_F(XPanels, ControlsShowTheirValuesAsTheirClassSpellsThem) {
    const std::vector<std::pair<unsigned int, std::string>> expected{
        {1, "3"},      {2, "Middle"}, {3, "25.0%"}, {4, "0.0\xB0 90.0\xB0 0.0\xB0"},
        {5, "50.0% 100.0% 200.0%"}, {6, "two lines"}, {7, ""}, {8, "off"}, {9, "Left"},
    };
    for (const auto& [cid, text] : expected) EXPECT_EQ(shown(cid), text) << cid;
    const XPanelControlState reset = driver().state(7);
    EXPECT_EQ(reset.label, "Reset All");
    EXPECT_TRUE(driver().state(5).separatorAfter);
    EXPECT_EQ(driver().state(2).choices, (std::vector<std::string>{"Low", "Middle", "High"}));
    EXPECT_EQ(driver().state(9).choices, (std::vector<std::string>{"Left", "Right"}));
    EXPECT_TRUE(view->problems().empty());
}

TEST_F(XPanels, TypedValuesReachTheSetterThenTheChangeNotification) {
    struct Typed {
        const char* label;
        const char* text;
        const char* shownAfter;
    };
    const std::vector<Typed> cases{
        {"Count", "10", "10"},
        {"Mode", "high", "High"},
        {"Mode", "1", "Low"}, // by number when no entry reads so
        {"Share", "12.5", "12.5%"},
        {"Share", " 50 % ", "50.0%"},
        {"Turn", "10, -20,30", "10.0\xB0 -20.0\xB0 30.0\xB0"},
        {"Sizes", "1,2%,300", "1.0% 2.0% 300.0%"},
    };
    for (const Typed& t : cases) {
        SCOPED_TRACE(std::string(t.label) + "=" + t.text);
        plugin.heard.clear();
        const XPanelControl* control = driver().find(t.label);
        ASSERT_NE(control, nullptr);
        driver().setText(control->id, t.text);
        EXPECT_EQ(shown(control->id), t.shownAfter);
        const std::string cid = std::to_string(control->id);
        EXPECT_EQ(plugin.heard,
                  (std::vector<std::string>{"set " + cid, "change " + cid + " event 2"}));
    }
    EXPECT_DOUBLE_EQ(plugin.turn[1], -20.0 / 57.29577951308232);
}

TEST_F(XPanels, RefusedValuesNameTheControlAndReachNoCallback) {
    struct Refused {
        std::string label, text, message;
    };
    const std::vector<Refused> cases{
        {"Count", "11", "\"Count\": \"11\" is out of range: from 0 to 10"},
        {"Count", "99999999999", "\"Count\": \"99999999999\" is out of range: from 0 to 10"},
        {"Share", "51", "\"Share\": \"51\" is out of range: from 0% to 50%"},
        {"Share", "-inf", "\"Share\": \"-inf\" is not a finite number"},
        {"Turn", "1,2", "\"Turn\": \"1,2\" is not three numbers separated by commas"},
        {"Turn", "1,x,2", "\"Turn\": \"x\" is not a number"},
        {"Mode", "4", "\"Mode\": no choice \"4\"; the choices are: \"Low\", \"Middle\", \"High\""},
        {"Reset All", "1", "\"Reset All\": is a button and holds no value"},
        {"Locked", "on", "\"Locked\": the plug-in did not take \"on\""},
    };
    for (const auto& [label, text, message] : cases) {
        SCOPED_TRACE(label + "=" + text);
        plugin.heard.clear();
        try {
            driver().setText(driver().find(label)->id, text);
            ADD_FAILURE() << "accepted";
        } catch (const XPanelError& e) {
            EXPECT_EQ(e.what(), message);
        }
        // A refused setter was asked, but no change was announced.
        for (const std::string& heard : plugin.heard) EXPECT_EQ(heard.find("change"), std::string::npos);
    }
    EXPECT_EQ(plugin.count, 3);
    EXPECT_EQ(plugin.share, 0.25);
}

TEST_F(XPanels, ButtonsRefreshAndDestroyReachThePlugin) {
    driver().press(7);
    EXPECT_EQ(plugin.heard, (std::vector<std::string>{"click 7", "change 7 event 3"}));

    plugin.count = 8; // changed behind the panel's back: shown after a refresh only
    funcs->open(id);
    plugin.count = 9;
    EXPECT_EQ(std::get<int>(view->shown().at(1)), 8);
    funcs->viewRefresh(id);
    EXPECT_EQ(std::get<int>(view->shown().at(1)), 9);
    EXPECT_EQ(view->refreshCount(), 1);

    plugin.heard.clear();
    funcs->destroy(id);
    EXPECT_EQ(plugin.heard, (std::vector<std::string>{"destroyed"}));
    // A stale ID is ignored and recorded.
    funcs->viewRefresh(id);
    EXPECT_EQ(funcs->getData(id, 0), nullptr);
    EXPECT_EQ(host.problems().size(), 2u);
}

TEST(XPanelHints, UnknownControlsAndTagsAreRecordedNotFollowed) {
    XPanelHost host;
    const LWXPanelFuncs* funcs = XPanelHost::table();
    LWXPanelID id = funcs->create(LWXP_VIEW, controls);
    LWXPanelHint hints[] = {XpMIN(42, 1), XpH(0x5999), XpMIN(1, 5), XpEND};
    funcs->hint(id, 0, hints);
    const XPanelView* view = host.find(id);
    ASSERT_EQ(view->problems().size(), 2u);
    EXPECT_EQ(view->problems()[0], "hint for control 0x2A, which the panel does not have");
    EXPECT_FALSE(view->control(1)->hints.minimum); // after the unknown tag: not read
    EXPECT_EQ(funcs->create(7, controls), nullptr);
}

TEST(XPanelForms, FormValuesLiveInThePanel) {
    XPanelHost host;
    const LWXPanelFuncs* funcs = XPanelHost::table();
    LWXPanelID id = funcs->create(LWXP_FORM, controls);
    funcs->describe(id, values, nullptr, nullptr);
    int count = 4;
    double turn[3] = {1.0, 2.0, 3.0};
    funcs->formSet(id, 1, &count);
    funcs->formSet(id, 4, turn);
    EXPECT_EQ(*static_cast<int*>(funcs->formGet(id, 1)), 4);
    EXPECT_EQ(static_cast<double*>(funcs->formGet(id, 4))[2], 3.0);
    EXPECT_EQ(funcs->formGet(id, 3), nullptr);
    XPanelDriver driver(host, *host.find(id));
    driver.setText(1, "12");
    EXPECT_EQ(*static_cast<int*>(funcs->formGet(id, 1)), 12);
    EXPECT_EQ(funcs->post(id), 1);
}

} // namespace
} // namespace refhost
