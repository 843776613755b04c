// The instancer's viewport preview drawn into the reference host's recording access, over
// scenes served in-process by the reference host.
#include "instancer/preview_drawing.h"

#include "instancer/ostrel_instance_object.h"
#include "refhost/viewport/draw_recorder.h"
#include "tests/support/host_scene.h"
#include "vecmath/matrix34.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace varnix {
namespace {

using refhost::DrawCall;
using refhost::DrawOp;
using refhost::DrawPoint;
using refhost::DrawRecorder;
using test::handleOf;
using test::HostScene;

InstanceLists nodesOf(const OstrelInstanceObject& instancer) {
    InstanceLists lists;
    instancer.buildNodes(lists);
    return lists;
}

DrawPoint mapped(const InstanceNode& node, double x, double y, double z) {
    const Vec3 p = applyPoint(loadMatrix(node.toWorld), {x, y, z});
    return {p.x, p.y, p.z};
}

// A corner as the preview maps it: through the node's matrix, rounded to float.
DrawPoint corner(const InstanceNode& node, float x, float y, float z) {
    const DrawPoint p = mapped(node, x, y, z);
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

void expectPoints(const DrawCall& call, DrawOp op, std::vector<DrawPoint> points) {
    ASSERT_EQ(call.op, op);
    EXPECT_EQ(call.csys, LWCSYS_WORLD);
    ASSERT_EQ(call.points.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(call.points[i][c], points[i][c], 1e-6) << i;
}

void expectColor(const DrawCall& call, const float (&rgba)[4]) {
    ASSERT_EQ(call.op, DrawOp::SetColor);
    EXPECT_EQ(call.color, (std::array<float, 4>{rgba[0], rgba[1], rgba[2], rgba[3]}));
}

// An instancer on a null that is turned and moved, so the node's matrix is not the identity.
struct NullScene {
    HostScene s;
    refhost::ItemId cube = 0, null = 0;
    OstrelInstanceObject* instancer = nullptr;

    NullScene() {
        cube = s.builder.object("Cube", refhost::unitCube(2.0)).position({0, 0, 5});
        null = s.builder.null("Null").position({1, 2, 3}).rotation({0.5, 0.25, 0}).scale({2, 2, 2});
        s.start();
        instancer = &s.instancer<OstrelInstanceObject>(null);
        instancer->representatives[0].object = handleOf(cube);
    }
    InstanceNode onlyNode() {
        const InstanceLists lists = nodesOf(*instancer);
        EXPECT_EQ(lists.size(), 1u);
        return lists.nodes.at(0);
    }
};

TEST(PreviewDrawing, AxesDrawOriginPointAndThreeColouredLinesPerNode) {
    NullScene scene;
    scene.instancer->previewType = 1;
    const InstanceNode node = scene.onlyNode();
    const DrawPoint o = mapped(node, 0, 0, 0);
    EXPECT_NEAR(o[0], 1.0, 1e-5); // the null emitter's instance sits at the item
    EXPECT_NEAR(o[1], 2.0, 1e-5);
    EXPECT_NEAR(o[2], 3.0, 1e-5);

    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "unselected");
        DrawRecorder recorder(LWVIEW_PERSP, selected);
        scene.instancer->evaluate(&recorder.access());
        const std::vector<DrawCall>& calls = recorder.calls();
        std::size_t i = 0;
        if (!selected) {
            ASSERT_EQ(calls.size(), 9u);
            ASSERT_EQ(calls[i].op, DrawOp::SetPattern);
            EXPECT_EQ(calls[i++].value, LWLPAT_DOT);
        } else {
            ASSERT_EQ(calls.size(), 8u); // the current (solid) pattern is left alone
        }
        expectColor(calls[i++], preview_color::origin);
        expectPoints(calls[i++], DrawOp::Point, {o});
        expectColor(calls[i++], preview_color::axisX);
        expectPoints(calls[i++], DrawOp::Line, {o, mapped(node, 1, 0, 0)});
        expectColor(calls[i++], preview_color::axisY);
        expectPoints(calls[i++], DrawOp::Line, {o, mapped(node, 0, 1, 0)});
        expectColor(calls[i++], preview_color::axisZ);
        expectPoints(calls[i++], DrawOp::Line, {o, mapped(node, 0, 0, 1)});
    }
}

TEST(PreviewDrawing, BoxesDrawDottedEdgesThenTheDirectionMarker) {
    NullScene scene;
    scene.instancer->previewType = 2;
    const InstanceNode node = scene.onlyNode();
    // The cube of edge 2 as the scene places it: (−1, −1, 4) .. (1, 1, 6).
    const float lo[3] = {-1, -1, 4}, hi[3] = {1, 1, 6};
    const DrawPoint c[8] = {corner(node, lo[0], lo[1], lo[2]), corner(node, hi[0], lo[1], lo[2]),
                            corner(node, hi[0], lo[1], hi[2]), corner(node, lo[0], lo[1], hi[2]),
                            corner(node, lo[0], hi[1], lo[2]), corner(node, hi[0], hi[1], lo[2]),
                            corner(node, hi[0], hi[1], hi[2]), corner(node, lo[0], hi[1], hi[2])};
    const DrawPoint m = {(c[2][0] + c[3][0]) * 0.5, (c[2][1] + c[3][1]) * 0.5,
                         (c[2][2] + c[3][2]) * 0.5};
    const std::vector<std::array<DrawPoint, 2>> lines = {
        {c[0], c[1]}, {c[1], c[2]}, {c[2], c[3]}, {c[3], c[0]}, {c[4], c[5]},
        {c[5], c[6]}, {c[6], c[7]}, {c[7], c[4]}, {c[0], c[4]}, {c[1], c[5]},
        {c[2], c[6]}, {c[3], c[7]}, {c[0], m},    {c[1], m}};

    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "unselected");
        DrawRecorder recorder(LWVIEW_PERSP, selected);
        scene.instancer->evaluate(&recorder.access());
        const std::vector<DrawCall>& calls = recorder.calls();
        ASSERT_EQ(calls.size(), 2 + lines.size());
        ASSERT_EQ(calls[0].op, DrawOp::SetPattern);
        EXPECT_EQ(calls[0].value, LWLPAT_DOT); // dotted whether selected or not
        expectColor(calls[1], selected ? preview_color::origin : preview_color::box);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            SCOPED_TRACE(k);
            expectPoints(calls[2 + k], DrawOp::Line, {lines[k][0], lines[k][1]});
        }
    }
}

TEST(PreviewDrawing, RepresentativeBoxMergesChildObjectsAndIsDegenerateWithoutMesh) {
    HostScene s;
    const refhost::ItemId parent = s.builder.object("Parent", refhost::unitCube(1.0));
    const refhost::ItemId child =
        s.builder.object("Child", refhost::unitCube(1.0)).parent(parent).position({3, 0, 0});
    s.builder.light("Lamp").parent(child); // items that are not objects add nothing
    const refhost::ItemId empty = s.builder.null("Empty").position({7, 7, 7});
    s.builder.null("Below").parent(empty).position({1, 1, 1});
    s.start();
    const DistributionHost host = DistributionHost::fromServices();

    const PreviewBox merged = representativeBox(host, handleOf(parent));
    EXPECT_EQ((std::array<float, 3>{merged.lo[0], merged.lo[1], merged.lo[2]}),
              (std::array<float, 3>{-0.5f, -0.5f, -0.5f}));
    EXPECT_EQ((std::array<float, 3>{merged.hi[0], merged.hi[1], merged.hi[2]}),
              (std::array<float, 3>{3.5f, 0.5f, 0.5f}));

    const PreviewBox own = representativeBox(host, handleOf(child));
    EXPECT_EQ(own.lo[0], 2.5f);
    EXPECT_EQ(own.hi[0], 3.5f);

    for (const LWItemID none : {handleOf(empty), LWITEM_NULL}) {
        const PreviewBox box = representativeBox(host, none);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(box.lo[i], 0.0f);
            EXPECT_EQ(box.hi[i], 0.0f);
        }
    }
}

TEST(PreviewDrawing, RepresentativeWithoutMeshDrawsEveryCornerAtTheNodeOrigin) {
    HostScene s;
    const refhost::ItemId empty = s.builder.null("Empty");
    const refhost::ItemId null = s.builder.null("Emitter").position({1, 2, 3});
    s.start();
    OstrelInstanceObject& instancer = s.instancer<OstrelInstanceObject>(null);
    instancer.representatives[0].object = handleOf(empty);
    instancer.previewType = 2;
    const InstanceNode node = nodesOf(instancer).nodes.at(0);
    const DrawPoint o = corner(node, 0, 0, 0);

    DrawRecorder recorder;
    instancer.evaluate(&recorder.access());
    ASSERT_EQ(recorder.count(DrawOp::Line), 14u);
    for (const DrawCall& call : recorder.calls())
        if (call.op == DrawOp::Line) expectPoints(call, DrawOp::Line, {o, o});
}

TEST(PreviewDrawing, BoxModeChecksEachEntrysObject) {
    NullScene scene;
    scene.instancer->previewType = 2;
    scene.instancer->representatives[0].object = handleOf(0x10000123); // no such object
    DrawRecorder recorder;
    scene.instancer->evaluate(&recorder.access());
    EXPECT_EQ(scene.instancer->representatives[0].object, handleOf(scene.cube)); // the first
    EXPECT_EQ(recorder.count(DrawOp::Line), 14u);
}

TEST(PreviewDrawing, NoneAndUnknownPreviewTypesDrawNothing) {
    NullScene scene;
    for (const int previewType : {0, 3, -1}) {
        scene.instancer->previewType = previewType;
        DrawRecorder recorder;
        scene.instancer->evaluate(&recorder.access());
        EXPECT_TRUE(recorder.calls().empty()) << previewType;
    }
}

TEST(PreviewDrawing, SurfaceEmitterShowsNoPreview) {
    HostScene s;
    const refhost::ItemId grid = s.builder.object("Grid", refhost::gridMesh(3, 3));
    s.start();
    OstrelInstanceObject& instancer = s.instancer<OstrelInstanceObject>(grid);
    instancer.emitterType = 2;
    instancer.previewType = 1;
    DrawRecorder recorder;
    instancer.evaluate(&recorder.access());
    EXPECT_EQ(recorder.count(DrawOp::Point), 0u);
    EXPECT_EQ(recorder.count(DrawOp::Line), 0u);
}

} // namespace
} // namespace varnix
