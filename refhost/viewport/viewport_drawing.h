// What one viewport shows, in world space before it is projected: the host's own objects as a dim
// wireframe, and the calls custom objects make while they draw. Both go to a WorldCanvas: one that
// projects each primitive straight into a picture (ProjectingCanvas), one that only measures
// (BoundsCanvas, for fitting an orthographic view), or one that keeps everything to project later
// (ViewportDrawing).
//
//   ViewportDrawing drawing;
//   drawing.addHostObjects(scene, time);
//   drawing.addCustomObject(recorder, scene, instancerItem, time);
//   ViewportImage image = drawing.render(ViewProjection::orthographic(ViewKind::Top,
//                                                                     drawing.bounds(), 640, 480));
#pragma once

#include <string>
#include <vector>

#include "refhost/motion/vec3.h"
#include "refhost/scene/item_id.h"
#include "refhost/scene/scene_transform.h"
#include "refhost/viewport/draw_recorder.h"
#include "refhost/viewport/picture_canvas.h"
#include "refhost/viewport/view_projection.h"
#include "refhost/viewport/viewport_image.h"

namespace refhost {

class Scene;

// The wireframe colour of the host's own objects.
inline constexpr Rgba kHostWireColor{0.5f, 0.5f, 0.52f, 1.0f};

// World-space primitives, in drawing order.
class WorldCanvas {
public:
    virtual ~WorldCanvas() = default;
    virtual void segment(Vec3 a, Vec3 b, const Rgba& color, LinePattern pattern) = 0;
    virtual void mark(Vec3 p, const Rgba& color) = 0;
    virtual void round(Vec3 center, double radius, const Rgba& color, LinePattern pattern) = 0;
    virtual void label(Vec3 p, const std::string& text, const Rgba& color) = 0;
    // LWCSYS_VIEWPORT drawing: pixels from the lower left.
    virtual void pixelLine(const ImageLine& line) = 0;
    virtual void pixelPoint(const ImagePoint& point) = 0;
};

// Every visible object item with a mesh: its layer's polygon edges (each shared edge once), the
// points mapped by the item's world transform at `time`.
void drawHostObjects(const Scene& scene, double time, WorldCanvas& canvas);

// One custom object's calls, each drawn as it comes with the drawing state earlier calls set
// (colour, starting white; pattern, starting solid; the item of LWCSYS_OBJECT, starting
// `drawnItem`). LWCSYS_WORLD points are taken as they are, LWCSYS_OBJECT points through the item's
// world transform at `time`, LWCSYS_VIEWPORT points as pixels from the lower left. Triangles,
// quads and polygons draw as closed outlines, circles and disks as circles, texts as texts;
// textures, UVs and draw modes change nothing in the picture. The scene and the canvas must
// outlive the painter.
class CustomObjectPainter {
public:
    CustomObjectPainter(const Scene& scene, ItemId drawnItem, double time, WorldCanvas& canvas);
    void draw(const DrawCall& call);

private:
    Vec3 place(const DrawPoint& p, int csys) const;
    void outline(const DrawCall& call, bool closed);

    const Scene& scene_;
    ItemId drawnItem_;
    double time_;
    WorldCanvas& canvas_;
    Rgba color_{1, 1, 1, 1};
    LinePattern pattern_ = LinePattern::Solid;
    std::optional<Matrix34> objectMatrix_;
};

// Projects each primitive through `projection` onto `picture` as it comes: a segment cut at the
// camera's near plane, a circle as 32 lines, viewport pixels turned to y down.
class ProjectingCanvas : public WorldCanvas {
public:
    ProjectingCanvas(const ViewProjection& projection, PictureCanvas& picture)
        : projection_(projection), picture_(picture) {}
    void segment(Vec3 a, Vec3 b, const Rgba& color, LinePattern pattern) override;
    void mark(Vec3 p, const Rgba& color) override;
    void round(Vec3 center, double radius, const Rgba& color, LinePattern pattern) override;
    void label(Vec3 p, const std::string& text, const Rgba& color) override;
    void pixelLine(const ImageLine& line) override;
    void pixelPoint(const ImagePoint& point) override;

private:
    const ViewProjection& projection_;
    PictureCanvas& picture_;
};

// The world-space box of everything drawn but viewport pixels.
class BoundsCanvas : public WorldCanvas {
public:
    const Bounds3& bounds() const { return bounds_; }
    void segment(Vec3 a, Vec3 b, const Rgba&, LinePattern) override {
        bounds_.add(a);
        bounds_.add(b);
    }
    void mark(Vec3 p, const Rgba&) override { bounds_.add(p); }
    void round(Vec3 center, double, const Rgba&, LinePattern) override { bounds_.add(center); }
    void label(Vec3 p, const std::string&, const Rgba&) override { bounds_.add(p); }
    void pixelLine(const ImageLine&) override {}
    void pixelPoint(const ImagePoint&) override {}

private:
    Bounds3 bounds_;
};

// Keeps everything in world space, for pictures of any projection made afterwards.
class ViewportDrawing : public WorldCanvas {
public:
    void addHostObjects(const Scene& scene, double time) { drawHostObjects(scene, time, *this); }
    // The calls of `recorder`, in order (see CustomObjectPainter).
    void addCustomObject(const DrawRecorder& recorder, const Scene& scene, ItemId drawnItem,
                         double time);

    // Everything in world space (for fitting an orthographic view).
    Bounds3 bounds() const;

    // Host wireframe first, then the custom objects' lines (segments, circles, viewport lines),
    // points and texts, each in call order.
    ViewportImage render(const ViewProjection& projection) const;

    void segment(Vec3 a, Vec3 b, const Rgba& color, LinePattern pattern) override;
    void mark(Vec3 p, const Rgba& color) override;
    void round(Vec3 center, double radius, const Rgba& color, LinePattern pattern) override;
    void label(Vec3 p, const std::string& text, const Rgba& color) override;
    void pixelLine(const ImageLine& line) override;
    void pixelPoint(const ImagePoint& point) override;

private:
    struct Segment {
        Vec3 a, b;
        Rgba color;
        LinePattern pattern;
    };
    struct Mark {
        Vec3 p;
        Rgba color;
    };
    struct Round {
        Vec3 center;
        double radius;
        Rgba color;
        LinePattern pattern;
    };
    struct Label {
        Vec3 p;
        std::string text;
        Rgba color;
    };

    std::vector<Segment> segments_; // world space, host wireframe first
    std::vector<Mark> marks_;
    std::vector<Round> rounds_;
    std::vector<Label> labels_;
    std::vector<ImageLine> pixelLines_; // LWCSYS_VIEWPORT, y up from the lower left
    std::vector<ImagePoint> pixelPoints_;
};

} // namespace refhost
