// The gradient editor in the reference host's panels: the options function and its snapshot
// file, presses and drags on the strip as a user makes them, OK and Cancel, the drawn strip's
// pixels, and the failures a user can meet.
#include "tint/gradient_panel.h"

#include "framework/host/lwhandler.h"
#include "framework/host/lwmodule.h"
#include "framework/host_services.h"
#include "framework/lwp_dispatch.h"
#include "framework/server_registry.h"
#include "refhost/messages/instance_update_log.h"
#include "refhost/messages/message_sink.h"
#include "refhost/panels/classic_panel.h"
#include "refhost/panels/panel_host.h"
#include "tests/support/host_scene.h"
#include "tint/strip_drawing.h"
#include "tint/strip_geometry.h"
#include "tint/tint_shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace varnix {
namespace {

namespace fs = std::filesystem;
using refhost::ClassicPanel;
using refhost::PanelRgb;

struct Key {
    double position;
    TintColour colour;
};

const TintColour kBlack{0, 0, 0}, kWhite{1, 1, 1}, kRed{1, 0, 0};

class GradientPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 (std::string("varnix_tint_panel_") +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        scene.builder.object("Ball", test::polygonMesh({{}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}));
        scene.start();
        scene.host().setDirectory("Temp", folder.string());
        LWSurfaceID* surfaces = hostServices.surfaceFuncs->byName("Default", nullptr);
        ASSERT_NE(surfaces, nullptr);
        surface = surfaces[0];
    }
    void TearDown() override {
        for (LWInstance instance : instances)
            destroyDispatch(instance);
        instances.clear();
        fs::remove_all(folder);
    }

    TintShader& makeShader(std::vector<Key> keys = {}) {
        LWError error = nullptr;
        LWInstance instance = createHandler<TintShader>(nullptr, surface, &error);
        EXPECT_NE(instance, nullptr) << (error ? error : "");
        instances.push_back(instance);
        auto& shader = *static_cast<TintShader*>(pluginOf(instance));
        if (!keys.empty()) {
            shader.gradient().keys.clear();
            for (const Key& k : keys)
                shader.gradient().keys.push_back({k.position, k.colour, 0.0});
        }
        return shader;
    }

    // The options function as the host reaches it: through the interface server's activation.
    LWError options(TintShader& shader) {
        ServerTable& table = moduleServers();
        for (std::size_t i = 0; i < table.count(); ++i) {
            const ServerRecord& r = table.records()[i];
            if (std::strcmp(r.className, LWSHADER_ICLASS) != 0) continue;
            LWInterface ui{};
            ui.command = reinterpret_cast<LWError (*)(LWInstance, const char*)>(1);
            EXPECT_EQ(r.activate(LWINTERFACE_VERSION, ServiceHostGlobal(), &ui, nullptr), AFUNC_OK);
            EXPECT_EQ(ui.panel, nullptr);
            EXPECT_EQ(ui.command, nullptr);
            return ui.options(static_cast<LWPPlugin*>(&shader));
        }
        ADD_FAILURE() << "no ShaderInterface server";
        return nullptr;
    }
    static GlobalFunc* ServiceHostGlobal() { return refhost::ServiceHost::globalFunc(); }

    ClassicPanel& open(TintShader& shader) {
        const LWError error = options(shader);
        EXPECT_EQ(error, nullptr) << error;
        return *ClassicPanel::from(shader.panel().panel());
    }

    static const refhost::PanelControl& stripOf(ClassicPanel& panel) {
        return *panel.controls().at(0);
    }
    // A press at a key position (or any strip position) in a band, as panel pixels.
    static void press(ClassicPanel& panel, double position, StripBand band, int qualifiers = 0) {
        const auto& strip = stripOf(panel);
        const int y = band == StripBand::Top ? 2 : band == StripBand::Middle ? 10 : 17;
        panel.press(strip.hotX + stripColumn(position, stripWidth), strip.hotY + y, qualifiers);
        panel.release();
    }
    static void drag(ClassicPanel& panel, double position, int toX) {
        const auto& strip = stripOf(panel);
        panel.press(strip.hotX + stripColumn(position, stripWidth), strip.hotY + 2);
        panel.drag(strip.hotX + toX, strip.hotY + 2);
        panel.release();
    }
    PanelRgb stripPixel(ClassicPanel& panel, int x, int y) {
        const auto& strip = stripOf(panel);
        return panel.canvas().pixel(strip.hotX + x, strip.hotY + y);
    }

    std::vector<double> positions(const TintShader& shader) const {
        std::vector<double> p;
        for (const TintKey& k : shader.gradient().keys)
            p.push_back(k.position);
        return p;
    }

    refhost::MessageSink sink;
    refhost::InstanceUpdateLog updates;
    test::HostScene scene;
    fs::path folder;
    LWSurfaceID surface = nullptr;
    std::vector<LWInstance> instances;
};

TEST_F(GradientPanelTest, OptionsOpensTheEditorWithOneSnapshotFilePerShader) {
    TintShader& first = makeShader();
    TintShader& second = makeShader();
    for (TintShader* shader : {&first, &second}) {
        ClassicPanel& panel = open(*shader);
        EXPECT_TRUE(panel.isOpen());
        EXPECT_EQ(panel.openFlags(), 0xA);
        EXPECT_EQ(panel.title(), "Varnix by Ostrel Digital - Default");
        ASSERT_EQ(panel.controls().size(), 1u);
        EXPECT_EQ(stripOf(panel).label(), "Tint Colors");
        EXPECT_EQ(stripOf(panel).hotW, 268);
        EXPECT_EQ(stripOf(panel).hotH, 20);
        const fs::path snapshot = shader->panel().snapshotPath();
        EXPECT_EQ(snapshot.parent_path(), folder);
        EXPECT_TRUE(fs::exists(snapshot));
        EXPECT_TRUE(std::regex_match(snapshot.filename().string(),
                                     std::regex("Varnix_Clipboard_[0-9a-f]+\\.cfg")));
    }
    EXPECT_NE(first.panel().snapshotPath(), second.panel().snapshotPath());
    // A second options call opens the same panel again.
    const LWPanelID built = first.panel().panel();
    ClassicPanel::from(built)->clickOk();
    open(first);
    EXPECT_EQ(first.panel().panel(), built);
    EXPECT_EQ(scene.host().panels().panels().size(), 2u);
}

TEST_F(GradientPanelTest, PressesAndDragsEditTheKeys) {
    using Band = StripBand;
    struct Case {
        const char* what;
        std::vector<Key> keys;
        void (*edit)(ClassicPanel&);
        std::vector<double> positions;
        std::optional<std::size_t> selected;
        int dragging;
    };
    const std::vector<Key> three{{0, kBlack}, {0.5, kRed}, {1, kWhite}};
    const std::vector<Key> four{{0, kBlack}, {0.3, kRed}, {0.6, kRed}, {1, kWhite}};
    const Case cases[] = {
        {"middle band selects",
         three,
         [](ClassicPanel& p) { press(p, 0.5, Band::Middle); },
         {0, 0.5, 1},
         1,
         0},
        {"middle band again deselects",
         three,
         [](ClassicPanel& p) {
             press(p, 0.5, Band::Middle);
             press(p, 0.5, Band::Middle);
         },
         {0, 0.5, 1},
         std::nullopt,
         0},
        {"qualifier top band of the first key drags, never moves",
         three,
         [](ClassicPanel& p) {
             press(p, 0.0, Band::Top, IQ_SHIFT);
             drag(p, 0.0, 100);
         },
         {0, 0.5, 1},
         0,
         1},
        {"qualifier top band of the last key drags, never moves",
         three,
         [](ClassicPanel& p) { drag(p, 1.0, 20); },
         {0, 0.5, 1},
         2,
         1},
        {"qualifier top band of an inner key deletes it",
         three,
         [](ClassicPanel& p) { press(p, 0.5, Band::Top, IQ_CTRL); },
         {0, 1},
         std::nullopt,
         0},
        {"drag right past the neighbour stops at it",
         four,
         [](ClassicPanel& p) { drag(p, 0.3, 250); },
         {0, 0.6, 0.6, 1},
         1,
         1},
        {"drag left past the neighbour stops at it",
         four,
         [](ClassicPanel& p) { drag(p, 0.6, 3); },
         {0, 0.3, 0.3, 1},
         2,
         1},
        {"drag lands on the 0.01 grid",
         three,
         [](ClassicPanel& p) { drag(p, 0.5, 100); },
         {0, 0.37, 1},
         1,
         1}, // 100 / 267 = 0.3745
        {"grid rounding never passes an off-grid neighbour",
         {{0, kBlack}, {0.504, kRed}, {0.7, kRed}, {1, kWhite}},
         [](ClassicPanel& p) { drag(p, 0.7, 0); },
         {0, 0.504, 0.504, 1},
         2,
         1},
    };
    for (const Case& c : cases) {
        TintShader& shader = makeShader(c.keys);
        ClassicPanel& panel = open(shader);
        c.edit(panel);
        const std::vector<double> got = positions(shader);
        ASSERT_EQ(got.size(), c.positions.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.positions[i], 1e-12) << c.what << " key " << i;
        EXPECT_EQ(shader.gradient().selected, c.selected) << c.what;
        EXPECT_EQ(shader.gradient().dragging, c.dragging) << c.what;
        panel.clickOk();
    }
}

TEST_F(GradientPanelTest, ColoursComeFromTheStripThePickerOrTheSelectedKey) {
    using Band = StripBand;
    struct Case {
        const char* what;
        std::optional<refhost::PickedColour> pickerAnswer;
        void (*edit)(ClassicPanel&);
        std::size_t key;
        TintColour colour;
        std::size_t pickerCalls;
    };
    const Case cases[] = {
        {"bottom band: the picked colour",
         refhost::PickedColour{0.25f, 0.5f, 0.75f},
         [](ClassicPanel& p) { press(p, 0.5, Band::Bottom); },
         1,
         {0.25, 0.5, 0.75},
         1},
        {"bottom band, picker cancelled", std::nullopt,
         [](ClassicPanel& p) { press(p, 0.5, Band::Bottom); }, 1, kRed, 1},
        {"qualifier bottom band copies the selected key's colour", std::nullopt,
         [](ClassicPanel& p) {
             press(p, 1.0, Band::Middle);
             press(p, 0.5, Band::Bottom, IQ_ALT);
         },
         1, kWhite, 0},
        {"qualifier insert takes the selected key's colour", std::nullopt,
         [](ClassicPanel& p) {
             press(p, 1.0, Band::Middle);
             press(p, 0.25, Band::Middle, IQ_SHIFT);
         },
         1, kWhite, 0},
    };
    for (const Case& c : cases) {
        TintShader& shader = makeShader({{0, kBlack}, {0.5, kRed}, {1, kWhite}});
        ClassicPanel& panel = open(shader);
        const std::size_t before = scene.host().panels().colourRequests().size();
        if (c.pickerCalls) scene.host().panels().queueColour(c.pickerAnswer);
        c.edit(panel);
        const auto& requests = scene.host().panels().colourRequests();
        EXPECT_EQ(requests.size() - before, c.pickerCalls) << c.what;
        if (c.pickerCalls) {
            EXPECT_EQ(requests.back().title, "Color");
            EXPECT_FLOAT_EQ(requests.back().start.red, 1.0f) << "the key's colour to start from";
        }
        for (int j = 0; j < 3; ++j)
            EXPECT_DOUBLE_EQ(shader.gradient().keys.at(c.key).colour[j], c.colour[j]) << c.what;
        panel.clickOk();
    }
}

TEST_F(GradientPanelTest, AClickAwayFromEveryKeyInsertsTheColourTheStripShowed) {
    TintShader& shader = makeShader({{0, kBlack}, {0.5, kRed}, {1, kWhite}});
    ClassicPanel& panel = open(shader);
    for (const int x : {6, 100, 261}) { // 6 px from key columns 0 and 267 at the ends
        const PanelRgb shown = stripPixel(panel, x, 10);
        const auto& strip = stripOf(panel);
        panel.press(strip.hotX + x, strip.hotY + 10);
        panel.release();
        ASSERT_TRUE(shader.gradient().selected);
        const TintKey& added = shader.gradient().keys[*shader.gradient().selected];
        EXPECT_DOUBLE_EQ(added.position, x / 267.0);
        // The strip blends between key columns, the new key between key positions: the two
        // agree to within a byte's rounding.
        EXPECT_NEAR(stripByte(added.colour[0]), shown.r, 1) << x;
        EXPECT_NEAR(stripByte(added.colour[1]), shown.g, 1) << x;
        EXPECT_NEAR(stripByte(added.colour[2]), shown.b, 1) << x;
    }
    const std::vector<double> after = positions(shader);
    EXPECT_EQ(after.size(), 6u);
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));
}

TEST_F(GradientPanelTest, CancelRestoresOkKeepsAndBothDeleteTheSnapshot) {
    for (const bool cancel : {false, true}) {
        TintShader& shader = makeShader({{0, kBlack}, {0.5, kRed}, {1, kWhite}});
        ClassicPanel& panel = open(shader);
        const std::string snapshot = shader.panel().snapshotPath();
        updates.clear();
        scene.host().panels().queueColour(refhost::PickedColour{0, 1, 0});
        press(panel, 0.25, StripBand::Middle);      // insert
        drag(panel, 0.5, 200);                      // move
        press(panel, 0.25, StripBand::Bottom);      // colour
        press(panel, 1.0, StripBand::Top, IQ_CTRL); // an end key: no delete
        EXPECT_EQ(positions(shader).size(), 4u);
        const auto edited = shader.gradient().keys;
        cancel ? panel.clickCancel() : panel.clickOk();

        EXPECT_FALSE(fs::exists(snapshot));
        EXPECT_TRUE(shader.panel().snapshotPath().empty());
        if (cancel) {
            EXPECT_EQ(positions(shader), (std::vector<double>{0, 0.5, 1}));
        } else {
            ASSERT_EQ(shader.gradient().keys.size(), edited.size());
            for (std::size_t i = 0; i < edited.size(); ++i) {
                EXPECT_EQ(shader.gradient().keys[i].position, edited[i].position);
                EXPECT_EQ(shader.gradient().keys[i].colour, edited[i].colour);
            }
        }
        // Every event asks for an update of this shader, and so does the close.
        const auto requests = updates.requests();
        EXPECT_EQ(requests.size(), 6u); // 3 presses, a press and a drag, 1 press, the close
        for (const auto& r : requests) {
            EXPECT_EQ(r.serverClass, "ShaderHandler");
            EXPECT_EQ(r.instance, static_cast<LWPPlugin*>(&shader));
        }
    }
}

TEST_F(GradientPanelTest, MousePositionsFollowTheHostVersion) {
    struct Version {
        int major, minor;
    };
    for (const Version v : {Version{9, 6}, Version{8, 5}, Version{8, 4}, Version{7, 0}}) {
        // The host reports its version through "Product Info"; its panels follow the same rule.
        const auto word = static_cast<std::uintptr_t>(1u | (static_cast<unsigned>(v.major) << 20) |
                                                      (static_cast<unsigned>(v.minor) << 16));
        scene.host().setProvider(LWPRODUCTINFO_GLOBAL, [word](refhost::ServiceHost&) {
            return reinterpret_cast<void*>(word);
        });
        scene.host().panels().setHostVersion(v.major, v.minor);
        TintShader& shader = makeShader({{0, kBlack}, {0.5, kRed}, {1, kWhite}});
        ClassicPanel& panel = open(shader);
        ASSERT_GT(stripOf(panel).hotX, 10) << "the strip's origin must matter";
        press(panel, 0.5, StripBand::Middle);
        EXPECT_EQ(positions(shader).size(), 3u) << v.major << "." << v.minor;
        EXPECT_EQ(shader.gradient().selected, 1u) << v.major << "." << v.minor;
        EXPECT_EQ(hostServices.majorVersion, static_cast<unsigned int>(v.major));
        panel.clickOk();
    }
}

TEST_F(GradientPanelTest, WithoutAColourPickerTheUserIsTold) {
    TintShader& shader = makeShader({{0, kBlack}, {0.5, kRed}, {1, kWhite}});
    ClassicPanel& panel = open(shader);
    LWColorActivateFunc* picker = hostServices.colorPicker;
    hostServices.colorPicker = nullptr;
    press(panel, 0.5, StripBand::Bottom);
    hostServices.colorPicker = picker;
    bool told = false;
    for (const auto& m : sink.messages())
        told = told || m.line1 == "HandleColor: No color picker available!" ||
               m.line2 == "HandleColor: No color picker available!";
    EXPECT_TRUE(told);
    EXPECT_EQ(shader.gradient().keys[1].colour, kRed);
}

TEST_F(GradientPanelTest, TheStripIsDrawnByItsRules) {
    TintShader& shader = makeShader({{0, kBlack}, {0.5, kRed}, {1, kWhite}});
    ClassicPanel& panel = open(shader);
    press(panel, 0.5, StripBand::Middle); // select the red key at column 134
    const PanelRgb edge{96, 96, 96}, white{255, 255, 255}, grey{192, 192, 192};
    const PanelRgb red{255, 0, 0}, darkText = refhost::paletteColour(0x102B);

    // Edge bands and the colours between the key columns 0, 134 and 267.
    for (int x : {20, 60, 120, 200, 250}) {
        for (int y : {0, 1, 18, 19})
            EXPECT_EQ(stripPixel(panel, x, y), edge) << x << "," << y;
        const TintColour c = x < 134 ? TintGradient::blend(kBlack, kRed, x / 134.0)
                                     : TintGradient::blend(kRed, kWhite, (x - 134) / 133.0);
        const PanelRgb expected{static_cast<std::uint8_t>(stripByte(c[0])),
                                static_cast<std::uint8_t>(stripByte(c[1])),
                                static_cast<std::uint8_t>(stripByte(c[2]))};
        for (int y : {2, 10, 17})
            EXPECT_EQ(stripPixel(panel, x, y), expected) << x << "," << y;
    }
    // The selected key's handle: grey bars, a white box; its swatch of the dark text colour
    // around its own colour.
    EXPECT_EQ(stripPixel(panel, 134, 0), grey);
    EXPECT_EQ(stripPixel(panel, 134, 4), grey);
    EXPECT_EQ(stripPixel(panel, 132, 2), grey);
    EXPECT_EQ(stripPixel(panel, 136, 2), grey);
    EXPECT_EQ(stripPixel(panel, 133, 1), white);
    EXPECT_EQ(stripPixel(panel, 135, 3), white);
    EXPECT_EQ(stripPixel(panel, 132, 15), darkText);
    EXPECT_EQ(stripPixel(panel, 136, 19), darkText);
    EXPECT_EQ(stripPixel(panel, 134, 17), red);
    // An unselected key: white bars, a grey box; black's swatch frame is the light text colour.
    EXPECT_EQ(stripPixel(panel, 267, 0), white);
    EXPECT_EQ(stripPixel(panel, 265, 2), white);
    EXPECT_EQ(stripPixel(panel, 267, 2), grey);
    EXPECT_EQ(stripPixel(panel, 2, 15), refhost::paletteColour(0x102C));

    // The label, "50" in the text colour, shows only while the selected key is dragged.
    const auto labelPixels = [&] {
        int n = 0;
        for (int y = 5; y < 15; ++y)
            for (int x = 110; x < 160; ++x)
                n += stripPixel(panel, x, y) == darkText;
        return n;
    };
    EXPECT_EQ(labelPixels(), 0);
    press(panel, 0.5, StripBand::Top);
    ASSERT_EQ(shader.gradient().dragging, 1);
    EXPECT_GT(labelPixels(), 0);
}

TEST_F(GradientPanelTest, FailuresLeaveNoSnapshotBehind) {
    struct Case {
        const char* what;
        void (*arrange)(refhost::ServiceHost&, const fs::path& folder);
        const char* message; // a prefix
    };
    const Case cases[] = {
        {"temp folder that cannot hold files",
         [](refhost::ServiceHost& host, const fs::path& temp) {
             std::ofstream(temp / "plain") << "x";
             host.setDirectory("Temp", (temp / "plain" / "temp").string());
         },
         "ERROR: Varnix: Couldn't write the snapshot file "},
        {"no temp folder",
         [](refhost::ServiceHost& host, const fs::path&) { host.setDirectory("Temp", ""); },
         noTempFolderMessage},
        {"host refuses to open",
         [](refhost::ServiceHost& host, const fs::path&) { host.panels().refuseOpens(true); },
         couldNotOpenPanelMessage},
    };
    for (const Case& c : cases) {
        c.arrange(scene.host(), folder);
        TintShader& shader = makeShader();
        const LWError error = options(shader);
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_EQ(std::string(error).rfind(c.message, 0), 0u) << c.what << ": " << error;
        EXPECT_TRUE(shader.panel().snapshotPath().empty()) << c.what;
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename(), "plain") << c.what;
        EXPECT_FALSE(ClassicPanel::from(shader.panel().panel())->isOpen());
        scene.host().panels().refuseOpens(false);
        scene.host().setDirectory("Temp", folder.string());
    }
}

// A temporary folder others can write to: a link planted at the snapshot's name neither
// redirects the write nor makes its target appear, and stays where it was (it is not the
// panel's to remove).
TEST_F(GradientPanelTest, APlantedLinkAtTheSnapshotNameIsNotFollowed) {
    const fs::path victim = folder / "victim.txt", absent = folder / "absent.txt";
    struct Case {
        const char* what;
        fs::path target;
    };
    const Case cases[] = {{"link to a file", victim}, {"dangling link", absent}};
    for (const Case& c : cases) {
        std::ofstream(victim) << "precious";
        TintShader& shader = makeShader();
        const fs::path name = snapshotPathFor(folder.string(), &shader);
        fs::create_symlink(c.target, name);
        const LWError error = options(shader);
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_EQ(std::string(error).rfind("ERROR: Varnix: Couldn't write the snapshot file ", 0),
                  0u)
            << c.what;
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious") << c.what;
        EXPECT_FALSE(fs::exists(absent)) << c.what;
        EXPECT_TRUE(fs::is_symlink(name)) << c.what;
        fs::remove(name);
    }
}

TEST_F(GradientPanelTest, DestroyingTheShaderClosesItsEditor) {
    TintShader& shader = makeShader();
    open(shader);
    const std::string snapshot = shader.panel().snapshotPath();
    updates.clear();
    destroyDispatch(instances.back());
    instances.pop_back();
    EXPECT_TRUE(scene.host().panels().panels().empty());
    EXPECT_FALSE(fs::exists(snapshot));
    EXPECT_TRUE(updates.requests().empty()) << "no update for a shader that is going";
}

TEST_F(GradientPanelTest, SnapshotPathsJoinWithOneSeparator) {
    const void* at = reinterpret_cast<const void*>(std::uintptr_t{0xab12cd});
    EXPECT_EQ(snapshotPathFor("/tmp", at), "/tmp/Varnix_Clipboard_ab12cd.cfg");
    EXPECT_EQ(snapshotPathFor("/tmp/", at), "/tmp/Varnix_Clipboard_ab12cd.cfg");
}

} // namespace
} // namespace varnix
