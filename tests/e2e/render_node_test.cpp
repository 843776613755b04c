// The host as a render node: the module renders the same images as in Layout, and every path of
// the module that would open a panel fails cleanly, with a message and no panel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "refhost/formats/lws_reader.h"
#include "refhost/render/frame_renderer.h"
#include "refhost/session/instancer_panel_session.h"
#include "refhost/session/session_error.h"
#include "refhost/session/tint_panel_session.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

using ::testing::HasSubstr;

render::FrameImage renderIn(HostMode mode, const std::filesystem::path& file) {
    HostSession session(loadLws(file), file.string(), moduleOptions(mode));
    session.attachInstances();
    render::FrameRenderer renderer(session, {48, 36, 4, 2});
    return renderer.render(session.host().frame());
}

// Instances through the volumetric handler and through the pixel filter, tinted, with secondary
// rays and the lens: the render node sees the same image, bit for bit.
TEST(RenderNode, RendersTheSameImageAsLayout) {
    for (const char* name :
         {"demo.lws", "particles.lws", "glass_and_mirror.lws", "depth_of_field.lws"}) {
        const std::filesystem::path file = kExamples / name;
        const render::FrameImage layout = renderIn(HostMode::Layout, file);
        const render::FrameImage node = renderIn(HostMode::RenderNode, file);
        EXPECT_EQ(layout.rgba, node.rgba) << name;
        EXPECT_EQ(layout.depth, node.depth) << name;
    }
}

TEST(RenderNode, TheToolRendersTheSameFileAsLayout) {
    ScratchFolder scratch;
    const std::string scene = (kExamples / "demo.lws").string();
    const ToolRun layout = runTool({"render", scene, "--size", "40x30", "--samples", "2", "-o",
                                    (scratch / "layout.png").string()});
    const ToolRun node = runTool({"render", scene, "--size", "40x30", "--samples", "2",
                                  "--render-node", "-o", (scratch / "node.png").string()});
    ASSERT_EQ(layout.exitCode, 0) << layout.err;
    ASSERT_EQ(node.exitCode, 0) << node.err;
    EXPECT_EQ(readFile(scratch / "layout.png"), readFile(scratch / "node.png"));
}

TEST(RenderNode, TheSettingsPanelIsRefusedWithAMessage) {
    const std::filesystem::path file = kExamples / "demo.lws";
    HostSession session(loadLws(file), file.string(), moduleOptions(HostMode::RenderNode));
    session.attachInstances();
    const Item* instancer = nullptr;
    for (const AttachedPlugin& p : session.plugins())
        if (p.className == "CustomObjHandler") instancer = session.scene().item(p.item);
    ASSERT_NE(instancer, nullptr);
    EXPECT_THROW(InstancerPanel(session, instancer->name), SessionError);
    // Shown as the module shows every exception: its title, then the text.
    bool told = false;
    for (const CapturedMessage& m : session.messages().messages())
        told = told || (m.line1 == "Ostrel Digital Exception:" &&
                        m.line2 == "Couldn't get XPanel Functions");
    EXPECT_TRUE(told);
    // The module is still whole: the scene renders after the refusal.
    render::FrameRenderer renderer(session, {16, 12, 1, 1});
    EXPECT_NO_THROW(renderer.render(session.host().frame()));
}

TEST(RenderNode, TheGradientEditorIsRefusedWithAMessage) {
    ScratchFolder scratch;
    TintPanelOptions options;
    options.session = moduleOptions(HostMode::RenderNode);
    options.session.tempDirectory = scratch.path();
    options.object = "painted_cube";
    try {
        drawTintStrip(kExamples / "demo.lws", "Painted", scratch / "strip.png", options);
        FAIL() << "the gradient editor opened on a render node";
    } catch (const SessionError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Couldn't open panel")) << e.what();
    }
    // No snapshot and no picture were left.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

} // namespace
} // namespace refhost::e2e
