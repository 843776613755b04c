// The reference host's viewport: projections, the recording access in world and object space,
// and dotted against solid lines in both picture forms.
#include "refhost/viewport/draw_recorder.h"
#include "refhost/viewport/picture_canvas.h"
#include "refhost/viewport/view_projection.h"
#include "refhost/viewport/viewport_drawing.h"
#include "refhost/viewport/viewport_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "refhost/scene/scene_builder.h"
#include "tests/support/comma_locale.h"

namespace refhost {
namespace {

struct ProjectionCase {
    const char* name;
    ViewProjection projection;
    Vec3 world;
    double x, y;
};

Matrix34 cameraAt(Vec3 position, double heading) {
    return translation(position) * varnix::rotationHpb(heading, 0, 0);
}

TEST(ViewProjection, ProjectsKnownPointsToTheExpectedPixels) {
    Bounds3 box;
    box.add({-1, -2, -1});
    box.add({1, 3, 1});
    // Camera at z = -10 looking along +Z, zoom 2, 4:3 frame in 640 x 480: 480 pixels per unit
    // tangent, so (1, 0.5, 0) at depth 10 lands 48 right and 24 up of the centre.
    const ProjectionCase cases[] = {
        {"camera",
         ViewProjection::camera(cameraAt({0, 0, -10}, 0), 2.0, 4.0 / 3.0, 640, 480),
         {1, 0.5, 0},
         368,
         216},
        // Wider picture than the frame: the frame is fitted by its height, centred.
        {"camera letterbox",
         ViewProjection::camera(cameraAt({0, 0, -10}, 0), 2.0, 4.0 / 3.0, 1280, 480),
         {1, 0.5, 0},
         688,
         216},
        // Turned a quarter to the right, the camera looks along +X.
        {"camera turned",
         ViewProjection::camera(cameraAt({0, 0, 0}, std::numbers::pi / 2), 2.0, 1.0, 100, 100),
         {10, 0, 0},
         50,
         50},
        // Top: 2 x 2 across, 45 pixels per unit; +Z is up the picture.
        {"top", ViewProjection::orthographic(ViewKind::Top, box, 100, 100), {1, 0, 1}, 95, 5},
        // Front: 2 wide, 5 high; 18 pixels per unit, centred on y = 0.5.
        {"front", ViewProjection::orthographic(ViewKind::Front, box, 100, 100), {1, 3, 0}, 68, 5},
        // Side: Z to the right.
        {"side", ViewProjection::orthographic(ViewKind::Side, box, 100, 100), {0, 0.5, 1}, 68, 50},
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto xy = c.projection.project(c.world);
        ASSERT_TRUE(xy);
        EXPECT_NEAR((*xy)[0], c.x, 1e-9);
        EXPECT_NEAR((*xy)[1], c.y, 1e-9);
    }
}

TEST(ViewProjection, CutsWhatLiesBehindTheCamera) {
    const auto p = ViewProjection::camera(cameraAt({0, 0, 0}, 0), 2.0, 1.0, 100, 100);
    EXPECT_FALSE(p.project({0, 0, -1}));
    EXPECT_FALSE(p.projectSegment({0, 0, -1}, {1, 1, -2}));
    // From behind to in front: the part in front remains and ends at the far point.
    const auto cut = p.projectSegment({1, 0, -5}, {1, 0, 5});
    ASSERT_TRUE(cut);
    EXPECT_NEAR((*cut)[2], 50 + 0.2 * 100, 1e-9);
    EXPECT_GT((*cut)[0], 1e3); // the cut end is near the eye, far off to the side
    EXPECT_THROW(ViewProjection::camera(varnix::scaling({0, 1, 1}), 2.0, 1.0, 10, 10),
                 std::invalid_argument);
    EXPECT_THROW(ViewProjection::camera(Matrix34{}, 0.0, 1.0, 10, 10), std::invalid_argument);
}

TEST(ViewportDrawing, RecordedCallsKeepTheirStateAndObjectSpaceFollowsTheItem) {
    SceneBuilder builder;
    const ItemId item = builder.null("Null").position({10, 0, 0});
    const Scene scene = builder.build();

    DrawRecorder recorder(LWVIEW_XY, true);
    const LWCustomObjAccess& a = recorder.access();
    EXPECT_TRUE(a.flags & LWCOFL_SELECTED);
    const float red[4] = {1, 0, 0, 1};
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0};
    a.setColor(a.dispData, red);
    a.setPattern(a.dispData, LWLPAT_DOT);
    a.line(a.dispData, o, x, LWCSYS_OBJECT);
    a.point(a.dispData, o, LWCSYS_WORLD);
    ASSERT_EQ(recorder.calls().size(), 4u);
    EXPECT_EQ(recorder.calls()[2].op, DrawOp::Line);
    EXPECT_EQ(recorder.calls()[2].csys, LWCSYS_OBJECT);

    ViewportDrawing drawing;
    drawing.addCustomObject(recorder, scene, item, 0.0);
    Bounds3 box;
    box.add({0, -1, 0});
    box.add({20, 1, 0});
    const ViewportImage image =
        drawing.render(ViewProjection::orthographic(ViewKind::Front, box, 200, 100));
    ASSERT_EQ(image.lines.size(), 1u);
    // 9 pixels per unit about x = 10: the object-space line runs from x = 10 to 11.
    EXPECT_NEAR(image.lines[0].x0, 100, 1e-9);
    EXPECT_NEAR(image.lines[0].x1, 109, 1e-9);
    EXPECT_EQ(image.lines[0].pattern, LinePattern::Dot);
    EXPECT_EQ(image.lines[0].color, (Rgba{1, 0, 0, 1}));
    ASSERT_EQ(image.points.size(), 1u);
    EXPECT_NEAR(image.points[0].x, 10, 1e-9);
}

TEST(ViewportImage, DottedLinesRenderDottedAndSolidLinesSolid) {
    ViewportImage image;
    image.width = 40;
    image.height = 4;
    image.background = {0, 0, 0, 1};
    image.lines.push_back({2.5, 1.5, 33.5, 1.5, {1, 1, 1, 1}, LinePattern::Solid});
    image.lines.push_back({2.5, 2.5, 33.5, 2.5, {1, 1, 1, 1}, LinePattern::Dot});
    const std::vector<unsigned char> pixels = rasterize(image);
    ASSERT_EQ(pixels.size(), 40u * 4u * 4u);
    auto lit = [&](int x, int y) { return pixels[(static_cast<std::size_t>(y) * 40 + x) * 4] > 0; };
    int solid = 0, dotted = 0, gaps = 0;
    for (int x = 2; x <= 33; ++x) {
        solid += lit(x, 1);
        dotted += lit(x, 2);
        gaps += lit(x, 2) != lit(x + 1, 2);
    }
    EXPECT_EQ(solid, 32);
    EXPECT_EQ(dotted, 16);
    EXPECT_GE(gaps, 15);
    EXPECT_FALSE(lit(0, 0)); // nothing else is drawn

    const std::string svg = svgDocument(image);
    EXPECT_EQ(svg.find("stroke-dasharray"), svg.rfind("stroke-dasharray")); // the dotted one only
    EXPECT_NE(svg.find("y1=\"2.50\" x2=\"33.50\" y2=\"2.50\" stroke=\"#ffffff\" "
                       "stroke-dasharray=\"2 2\""),
              std::string::npos);
}

TEST(ViewportImage, SvgNumbersIgnoreACommaLocale) {
    test::CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.reason();
    ViewportImage image;
    image.width = 1500;
    image.lines.push_back({2.5, 1.25, 1234.75, 1.5, {1, 1, 1, 0.5f}, LinePattern::Solid});
    const std::string svg = svgDocument(image);
    EXPECT_NE(svg.find("width=\"1500\""), std::string::npos);
    EXPECT_NE(svg.find("x1=\"2.50\" y1=\"1.25\" x2=\"1234.75\" y2=\"1.50\""), std::string::npos)
        << svg;
    EXPECT_NE(svg.find("stroke-opacity=\"0.50\""), std::string::npos);
    EXPECT_EQ(svg.find(','), std::string::npos);
}

// An SVG keeps its lines, so it has a stated limit: past it the picture fails at once.
TEST(VectorCanvas, RefusesElementsPastItsLimit) {
    VectorCanvas picture(10, 10, 2);
    picture.line({0, 0, 1, 1, {1, 1, 1, 1}, LinePattern::Solid});
    picture.point({1, 1, {1, 1, 1, 1}});
    try {
        picture.text({1, 1, "third", {1, 1, 1, 1}});
        ADD_FAILURE() << "a third element was kept";
    } catch (const std::length_error& e) {
        EXPECT_NE(std::string(e.what()).find("more than 2 lines, points and texts"),
                  std::string::npos);
    }
    EXPECT_EQ(picture.image().lines.size() + picture.image().points.size(), 2u);
}

TEST(ViewportImage, LinesFarOutsideThePictureAreClippedNotWalked) {
    ViewportImage image;
    image.width = 8;
    image.height = 8;
    image.lines.push_back({-1e12, 4, 1e12, 4, {1, 0, 0, 1}, LinePattern::Solid});
    image.lines.push_back({NAN, 0, 3, 3, {1, 0, 0, 1}, LinePattern::Solid});
    const std::vector<unsigned char> pixels = rasterize(image);
    EXPECT_EQ(pixels[(4 * 8 + 0) * 4], 255);
    EXPECT_EQ(pixels[(4 * 8 + 7) * 4], 255);
}

} // namespace
} // namespace refhost
