// `varnix panel`: an instancer's panel drawn as the host lays it out. The picture is checked
// against the host's own layout of the same panel at the places that can go wrong: the size,
// the separators, the button frames, the value fields, the title.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <memory>
#include <string>
#include <vector>

#include "refhost/scene/mesh_factory.h"
#include "refhost/session/instancer_panel_session.h"
#include "refhost/xpanels/xpanel_drawing.h"
#include "refhost/xpanels/xpanel_layout.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

// Runs the `panel` command on a small scene, decodes the PNG it writes and compares it with a
// layout computed in this process from the same scene file. The fixture writes that scene anew for
// each test, and `layoutOf` opens its own session on it, so tool and test share nothing but the
// file. The layout then supplies the coordinates at which pixels are sampled, which only works
// once both sizes are known to agree. For a sub-panel the whole file is compared, and failing runs
// must leave no file behind.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Rows are stored top to bottom without padding, three bytes to a pixel: in a picture 100
    // wide, (2, 1) starts at byte 3 * (1 * 100 + 2) = 306. The coordinates must lie inside the
    // picture, as nothing is checked here.
    PanelRgb at(int x, int y) const {
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x));
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

Picture readPng(const std::filesystem::path& path) {
    const std::string bytes = readFile(path);
    Picture picture;
    int channels = 0;
    // The final 3 makes the decoder deliver RGB whatever the file holds, which the stride in `at`
    // relies on; `channels` only receives the file's own count.
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<int>(bytes.size()), &picture.width,
                                                  &picture.height, &channels, 3);
    // A file that cannot be decoded gives a picture without pixels, so callers compare the size
    // before they sample.
    if (!pixels) return picture;
    picture.rgb.assign(pixels, pixels + 3 * picture.width * picture.height);
    stbi_image_free(pixels);
    return picture;
}

class PanelTool : public ::testing::Test {
protected:
    void SetUp() override {
        InstancerSettings settings;
        // The one entry refers to the first object, the ball; the grid, the second one, carries
        // the instancer.
        settings.entries.emplace_back().object = 0x10000000;
        scene_ = writeInstancerScene(folder_, {{"ball.lwo", unitCube(0.2)}, {"grid.lwo", gridMesh(3, 3, 1.0)}},
                                     "", 0x10000001, settings);
    }
    // The host's layout of the same panel, from a session of its own.
    XPanelLayout layoutOf(const std::string& title, std::optional<InstancerSubPanel> sub) {
        HostSession session(loadScene(scene_, moduleOptions()), scene_.string(), moduleOptions());
        // The panel is opened on an attached instancer, so this has to come before
        // `InstancerPanel`.
        session.attachInstances();
        InstancerPanel panel(session, "grid");
        return layoutXPanel(title, (sub ? panel.openSubPanel(*sub) : panel.main()).controls());
    }
    // Finds a row by its label or its text, the first match winning. A missing row fails the test
    // but does not stop it, so the first row stands in to keep the reference valid; the layout
    // must therefore have at least one row.
    const XPanelRow& rowOf(const XPanelLayout& layout, const std::string& text) {
        for (const XPanelRow& row : layout.rows)
            if (row.label == text || row.text == text) return row;
        ADD_FAILURE() << "no row " << text;
        return layout.rows.front();
    }

    ScratchFolder folder_;
    std::filesystem::path scene_;
};

TEST_F(PanelTool, MainPanelIsDrawnAsTheHostLaysItOut) {
    const auto png = folder_ / "panel.png";
    const ToolRun run = runTool({"panel", scene_.string(), "--item", "grid", "-o", png.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Picture picture = readPng(png);
    const XPanelLayout layout = layoutOf("Varnix: grid", std::nullopt);
    // These must be ASSERTs: every sample below uses layout coordinates, which could fall outside
    // a picture of another size.
    ASSERT_EQ(picture.width, layout.width);
    ASSERT_EQ(picture.height, layout.height);
    ASSERT_EQ(layout.rows.size(), 22u);

    // Three separators, each a line across the panel.
    int separators = 0;
    for (const XPanelRow& row : layout.rows) {
        if (!row.separatorAfter) continue;
        ++separators;
        // The line covers both margin columns inclusively: with a width of 300 and a margin of 10
        // the samples are at x = 10, 150 and 289.
        for (int x : {kXPanelMargin, layout.width / 2, layout.width - kXPanelMargin - 1})
            EXPECT_EQ(picture.at(x, row.separatorY), kXPanelSeparator) << row.label << " " << x;
        // Two pixels into the margin the background must show, so a line drawn from edge to edge
        // fails.
        EXPECT_EQ(picture.at(kXPanelMargin - 2, row.separatorY), kPanelBackground);
    }
    EXPECT_EQ(separators, 3);
    // Buttons are framed boxes filled with the button colour; values sit in darker fields.
    const XPanelRow& add = rowOf(layout, "Add Object");
    EXPECT_EQ(add.kind, XPanelRowKind::Button);
    // Three samples pin down the box: inside its left edge, on its corner and just outside it.
    EXPECT_EQ(picture.at(add.value.x + 3, add.value.y + add.value.h / 2), kXPanelButton);
    EXPECT_NE(picture.at(add.value.x, add.value.y), kXPanelButton); // the frame
    EXPECT_EQ(picture.at(add.value.x - 3, add.value.y + add.value.h / 2), kPanelBackground);
    const XPanelRow& density = rowOf(layout, "Density");
    // Sampled near the right end of the field: with x = 100 and w = 80 that is column 176, three
    // short of the last one, 179.
    EXPECT_EQ(picture.at(density.value.x + density.value.w - 4, density.value.y + density.value.h / 2),
              kXPanelField);
    // Summary lines are text on the background, no field.
    const XPanelRow& summary = rowOf(layout, "min 100.0%");
    EXPECT_EQ(summary.kind, XPanelRowKind::Info);
    EXPECT_EQ(picture.at(summary.value.x + summary.value.w - 4, summary.value.y + 2), kPanelBackground);
    // Label and title text is drawn where the layout puts it.
    auto inked = [&](const XPanelBox& box) {
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                if (picture.at(x, y) == kXPanelText) return true;
        return false;
    };
    EXPECT_TRUE(inked(layout.titleBox));
    EXPECT_TRUE(inked(rowOf(layout, "Random Seed").label_));
}

TEST_F(PanelTool, SubPanelIsOpenedWithItsButtonAndTitledByItsWindow) {
    const auto png = folder_ / "rotation.png";
    const ToolRun run = runTool(
        {"panel", scene_.string(), "--item", "grid", "--sub", "rotation", "-o", png.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Picture picture = readPng(png);
    // The title is part of the drawing, so it must be the very one the tool uses or the byte
    // comparison below fails.
    const XPanelLayout layout = layoutOf("Varnix rotation settings", InstancerSubPanel::Rotation);
    EXPECT_EQ(layout.rows.size(), 4u);
    EXPECT_EQ(picture.width, layout.width);
    EXPECT_EQ(picture.height, layout.height);
    // Equal bytes cover every pixel and the encoding too, so no single places are sampled here.
    EXPECT_EQ(readFile(png), drawXPanel(layout).encodePng());
}

TEST_F(PanelTool, FailuresWriteNothing) {
    const auto png = folder_ / "none.png";
    // In turn: an item that exists without an instancer, an item that does not exist, and a good
    // item with an unknown sub-panel name.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--item", "ball"}, "item \"ball\" carries no Varnix instancer"},
        {{"--item", "cone"}, "no item named \"cone\""},
        {{"--item", "grid", "--sub", "shading"}, "expected rotation or scaling"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"panel", scene_.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.insert(arguments.end(), {"-o", png.string()});
        const ToolRun run = runTool(arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The cases share one output path, so a file written by one of them would fail the later
        // ones as well.
        EXPECT_FALSE(std::filesystem::exists(png));
    }
}

} // namespace
} // namespace refhost::e2e
