// What one viewport shows, gathered in world space before it is projected: the host's own
// objects as a dim wireframe, and the calls custom objects recorded while they drew. A drawing
// is then projected into a ViewportImage through any ViewProjection.
//
//   ViewportDrawing drawing;
//   drawing.addHostObjects(scene, time);
//   drawing.addCustomObject(recorder, scene, instancerItem, time);
//   ViewportImage image = drawing.render(ViewProjection::orthographic(ViewKind::Top,
//                                                                     drawing.bounds(), 640, 480));
#pragma once

#include <vector>

#include "refhost/motion/vec3.h"
#include "refhost/scene/item_id.h"
#include "refhost/viewport/draw_recorder.h"
#include "refhost/viewport/view_projection.h"
#include "refhost/viewport/viewport_image.h"

namespace refhost {

class Scene;

// The wireframe colour of the host's own objects.
inline constexpr Rgba kHostWireColor{0.5f, 0.5f, 0.52f, 1.0f};

class ViewportDrawing {
public:
    // Every visible object item with a mesh: its layer's polygon edges (each shared edge once),
    // the points mapped by the item's world transform at `time`.
    void addHostObjects(const Scene& scene, double time);

    // The calls of `recorder` in order, with the drawing state they set (colour, starting
    // white; pattern, starting solid; the item of LWCSYS_OBJECT, starting `drawnItem`).
    // LWCSYS_WORLD points are taken as they are, LWCSYS_OBJECT points through the item's world
    // transform at `time`, LWCSYS_VIEWPORT points as pixels from the lower left. Triangles,
    // quads and polygons draw as closed outlines, circles and disks as circles, texts as texts;
    // textures, UVs and draw modes change nothing in the picture.
    void addCustomObject(const DrawRecorder& recorder, const Scene& scene, ItemId drawnItem,
                         double time);

    // Everything in world space (for fitting an orthographic view).
    Bounds3 bounds() const;

    // Host wireframe first, then the custom objects' lines, points and texts in call order.
    ViewportImage render(const ViewProjection& projection) const;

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
