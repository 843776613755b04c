#include "refhost/viewport/viewport_drawing.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <utility>

#include "refhost/scene/scene.h"

namespace refhost {

namespace {

Vec3 vec(const DrawPoint& p) {
    return {p[0], p[1], p[2]};
}

ItemId itemOfHandle(LWItemID item) {
    return static_cast<ItemId>(reinterpret_cast<std::uintptr_t>(item));
}

} // namespace

void drawHostObjects(const Scene& scene, double time, WorldCanvas& canvas) {
    WorldMatrices worlds(scene, time); // each item's once, however deep the hierarchy
    for (const std::unique_ptr<Item>& item : scene.items(ItemType::Object)) {
        if (!item->visible || !item->object.mesh) continue;
        const MeshLayer* layer = item->object.mesh->layer(item->object.layer);
        const std::optional<Matrix34> world = worlds.of(item->id);
        if (!layer || !world) continue;
        std::vector<Vec3> points;
        points.reserve(layer->points.size());
        for (const MeshPoint& p : layer->points)
            points.push_back(applyPoint(*world, {p.x, p.y, p.z}));
        std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
        for (const MeshPolygon& polygon : layer->polygons) {
            const std::vector<std::uint32_t>& v = polygon.vertices;
            const std::size_t n = v.size();
            const std::size_t count = n > 2 ? n : (n == 2 ? 1 : 0); // a two-point line is open
            for (std::size_t i = 0; i < count; ++i) {
                std::uint32_t a = v[i], b = v[(i + 1) % n];
                if (a >= points.size() || b >= points.size() || a == b) continue;
                if (a > b) std::swap(a, b);
                if (!edges.emplace(a, b).second) continue;
                canvas.segment(points[a], points[b], kHostWireColor, LinePattern::Solid);
            }
        }
    }
}

CustomObjectPainter::CustomObjectPainter(const Scene& scene, ItemId drawnItem, double time,
                                         WorldCanvas& canvas)
    : scene_(scene), drawnItem_(drawnItem), time_(time), canvas_(canvas),
      objectMatrix_(worldMatrix(scene, drawnItem, time)) {}

Vec3 CustomObjectPainter::place(const DrawPoint& p, int csys) const {
    return csys == LWCSYS_OBJECT && objectMatrix_ ? applyPoint(*objectMatrix_, vec(p)) : vec(p);
}

void CustomObjectPainter::outline(const DrawCall& call, bool closed) {
    const std::size_t n = call.points.size();
    const std::size_t count = closed && n > 2 ? n : (n > 0 ? n - 1 : 0);
    for (std::size_t i = 0; i < count; ++i) {
        const DrawPoint& a = call.points[i];
        const DrawPoint& b = call.points[(i + 1) % n];
        if (call.csys == LWCSYS_VIEWPORT)
            canvas_.pixelLine({a[0], a[1], b[0], b[1], color_, pattern_});
        else
            canvas_.segment(place(a, call.csys), place(b, call.csys), color_, pattern_);
    }
}

void CustomObjectPainter::draw(const DrawCall& call) {
    switch (call.op) {
    case DrawOp::SetColor:
        color_ = call.color;
        break;
    case DrawOp::SetPattern:
        pattern_ = linePatternOf(call.value);
        break;
    case DrawOp::SetCSysItem:
        objectMatrix_ = worldMatrix(
            scene_, call.item == LWITEM_NULL ? drawnItem_ : itemOfHandle(call.item), time_);
        break;
    case DrawOp::Point:
        if (call.points.empty()) break;
        if (call.csys == LWCSYS_VIEWPORT)
            canvas_.pixelPoint({call.points[0][0], call.points[0][1], color_});
        else
            canvas_.mark(place(call.points[0], call.csys), color_);
        break;
    case DrawOp::Line:
        outline(call, false);
        break;
    case DrawOp::Triangle:
    case DrawOp::Quad:
    case DrawOp::Polygon:
    case DrawOp::PolyIndexed:
        outline(call, true);
        break;
    case DrawOp::Circle:
    case DrawOp::Disk:
        if (!call.points.empty() && call.csys != LWCSYS_VIEWPORT)
            canvas_.round(place(call.points[0], call.csys), call.radius, color_, pattern_);
        break;
    case DrawOp::Text:
        if (!call.points.empty() && call.csys != LWCSYS_VIEWPORT)
            canvas_.label(place(call.points[0], call.csys), call.text, color_);
        break;
    case DrawOp::SetTexture:
    case DrawOp::SetUVs:
    case DrawOp::SetDrawMode:
        break;
    }
}

void ProjectingCanvas::segment(Vec3 a, Vec3 b, const Rgba& color, LinePattern pattern) {
    if (const auto xy = projection_.projectSegment(a, b))
        picture_.line({(*xy)[0], (*xy)[1], (*xy)[2], (*xy)[3], color, pattern});
}

void ProjectingCanvas::mark(Vec3 p, const Rgba& color) {
    if (const auto xy = projection_.project(p)) picture_.point({(*xy)[0], (*xy)[1], color});
}

void ProjectingCanvas::round(Vec3 center, double radius, const Rgba& color, LinePattern pattern) {
    constexpr int kCircleSteps = 32;
    const auto c = projection_.project(center);
    if (!c) return;
    const double r = std::fabs(radius) * projection_.pixelsPerUnit(center);
    for (int i = 0; i < kCircleSteps; ++i) {
        const double a0 = 2.0 * std::numbers::pi * i / kCircleSteps;
        const double a1 = 2.0 * std::numbers::pi * (i + 1) / kCircleSteps;
        picture_.line({(*c)[0] + r * std::cos(a0), (*c)[1] + r * std::sin(a0),
                       (*c)[0] + r * std::cos(a1), (*c)[1] + r * std::sin(a1), color, pattern});
    }
}

void ProjectingCanvas::label(Vec3 p, const std::string& text, const Rgba& color) {
    if (const auto xy = projection_.project(p)) picture_.text({(*xy)[0], (*xy)[1], text, color});
}

void ProjectingCanvas::pixelLine(const ImageLine& line) {
    ImageLine l = line;
    const double top = projection_.height();
    l.y0 = top - l.y0;
    l.y1 = top - l.y1;
    picture_.line(l);
}

void ProjectingCanvas::pixelPoint(const ImagePoint& point) {
    ImagePoint p = point;
    p.y = projection_.height() - p.y;
    picture_.point(p);
}

void ViewportDrawing::addCustomObject(const DrawRecorder& recorder, const Scene& scene,
                                      ItemId drawnItem, double time) {
    CustomObjectPainter painter(scene, drawnItem, time, *this);
    for (const DrawCall& call : recorder.calls())
        painter.draw(call);
}

void ViewportDrawing::segment(Vec3 a, Vec3 b, const Rgba& color, LinePattern pattern) {
    segments_.push_back({a, b, color, pattern});
}
void ViewportDrawing::mark(Vec3 p, const Rgba& color) {
    marks_.push_back({p, color});
}
void ViewportDrawing::round(Vec3 center, double radius, const Rgba& color, LinePattern pattern) {
    rounds_.push_back({center, radius, color, pattern});
}
void ViewportDrawing::label(Vec3 p, const std::string& text, const Rgba& color) {
    labels_.push_back({p, text, color});
}
void ViewportDrawing::pixelLine(const ImageLine& line) {
    pixelLines_.push_back(line);
}
void ViewportDrawing::pixelPoint(const ImagePoint& point) {
    pixelPoints_.push_back(point);
}

Bounds3 ViewportDrawing::bounds() const {
    Bounds3 b;
    for (const Segment& s : segments_) {
        b.add(s.a);
        b.add(s.b);
    }
    for (const Mark& m : marks_)
        b.add(m.p);
    for (const Round& r : rounds_)
        b.add(r.center);
    for (const Label& l : labels_)
        b.add(l.p);
    return b;
}

ViewportImage ViewportDrawing::render(const ViewProjection& projection) const {
    VectorCanvas picture(projection.width(), projection.height(),
                         std::numeric_limits<std::size_t>::max());
    ProjectingCanvas canvas(projection, picture);
    for (const Segment& s : segments_)
        canvas.segment(s.a, s.b, s.color, s.pattern);
    for (const Round& r : rounds_)
        canvas.round(r.center, r.radius, r.color, r.pattern);
    for (const ImageLine& l : pixelLines_)
        canvas.pixelLine(l);
    for (const Mark& m : marks_)
        canvas.mark(m.p, m.color);
    for (const ImagePoint& p : pixelPoints_)
        canvas.pixelPoint(p);
    for (const Label& l : labels_)
        canvas.label(l.p, l.text, l.color);
    return picture.take();
}

} // namespace refhost
