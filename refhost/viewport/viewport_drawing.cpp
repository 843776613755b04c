#include "refhost/viewport/viewport_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include "refhost/scene/scene.h"
#include "refhost/scene/scene_transform.h"

namespace refhost {

namespace {

Vec3 vec(const DrawPoint& p) {
    return {p[0], p[1], p[2]};
}

} // namespace

void ViewportDrawing::addHostObjects(const Scene& scene, double time) {
    for (const std::unique_ptr<Item>& item : scene.items(ItemType::Object)) {
        if (!item->visible || !item->object.mesh) continue;
        const MeshLayer* layer = item->object.mesh->layer(item->object.layer);
        const std::optional<Matrix34> world = worldMatrix(scene, item->id, time);
        if (!layer || !world) continue;
        std::vector<Vec3> points;
        points.reserve(layer->points.size());
        for (const MeshPoint& p : layer->points)
            points.push_back(world->transformPoint({p.x, p.y, p.z}));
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
                segments_.push_back({points[a], points[b], kHostWireColor, LinePattern::Solid});
            }
        }
    }
}

void ViewportDrawing::addCustomObject(const DrawRecorder& recorder, const Scene& scene,
                                      ItemId drawnItem, double time) {
    Rgba color{1, 1, 1, 1};
    LinePattern pattern = LinePattern::Solid;
    ItemId csysItem = drawnItem;
    std::optional<Matrix34> objectMatrix = worldMatrix(scene, csysItem, time);
    const auto place = [&](const DrawPoint& p, int csys) {
        return csys == LWCSYS_OBJECT && objectMatrix ? objectMatrix->transformPoint(vec(p))
                                                     : vec(p);
    };
    const auto outline = [&](const DrawCall& call, bool closed) {
        const std::size_t n = call.points.size();
        const std::size_t count = closed && n > 2 ? n : (n > 0 ? n - 1 : 0);
        for (std::size_t i = 0; i < count; ++i) {
            const DrawPoint& a = call.points[i];
            const DrawPoint& b = call.points[(i + 1) % n];
            if (call.csys == LWCSYS_VIEWPORT)
                pixelLines_.push_back({a[0], a[1], b[0], b[1], color, pattern});
            else
                segments_.push_back({place(a, call.csys), place(b, call.csys), color, pattern});
        }
    };
    for (const DrawCall& call : recorder.calls()) {
        switch (call.op) {
        case DrawOp::SetColor:
            color = call.color;
            break;
        case DrawOp::SetPattern:
            pattern = linePatternOf(call.value);
            break;
        case DrawOp::SetCSysItem:
            csysItem = call.item == LWITEM_NULL
                           ? drawnItem
                           : static_cast<ItemId>(reinterpret_cast<std::uintptr_t>(call.item));
            objectMatrix = worldMatrix(scene, csysItem, time);
            break;
        case DrawOp::Point:
            if (call.points.empty()) break;
            if (call.csys == LWCSYS_VIEWPORT)
                pixelPoints_.push_back({call.points[0][0], call.points[0][1], color});
            else
                marks_.push_back({place(call.points[0], call.csys), color});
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
                rounds_.push_back({place(call.points[0], call.csys), call.radius, color, pattern});
            break;
        case DrawOp::Text:
            if (!call.points.empty() && call.csys != LWCSYS_VIEWPORT)
                labels_.push_back({place(call.points[0], call.csys), call.text, color});
            break;
        case DrawOp::SetTexture:
        case DrawOp::SetUVs:
        case DrawOp::SetDrawMode:
            break;
        }
    }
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
    ViewportImage image;
    image.width = projection.width();
    image.height = projection.height();
    image.lines.reserve(segments_.size() + pixelLines_.size());
    for (const Segment& s : segments_) {
        if (const auto xy = projection.projectSegment(s.a, s.b))
            image.lines.push_back({(*xy)[0], (*xy)[1], (*xy)[2], (*xy)[3], s.color, s.pattern});
    }
    constexpr int kCircleSteps = 32;
    for (const Round& r : rounds_) {
        const auto c = projection.project(r.center);
        if (!c) continue;
        const double radius = std::fabs(r.radius) * projection.pixelsPerUnit(r.center);
        for (int i = 0; i < kCircleSteps; ++i) {
            const double a0 = 2.0 * std::numbers::pi * i / kCircleSteps;
            const double a1 = 2.0 * std::numbers::pi * (i + 1) / kCircleSteps;
            image.lines.push_back({(*c)[0] + radius * std::cos(a0), (*c)[1] + radius * std::sin(a0),
                                   (*c)[0] + radius * std::cos(a1), (*c)[1] + radius * std::sin(a1),
                                   r.color, r.pattern});
        }
    }
    const double top = image.height;
    for (ImageLine l : pixelLines_) {
        l.y0 = top - l.y0;
        l.y1 = top - l.y1;
        image.lines.push_back(l);
    }
    image.points.reserve(marks_.size() + pixelPoints_.size());
    for (const Mark& m : marks_) {
        if (const auto xy = projection.project(m.p))
            image.points.push_back({(*xy)[0], (*xy)[1], m.color});
    }
    for (ImagePoint p : pixelPoints_) {
        p.y = top - p.y;
        image.points.push_back(p);
    }
    for (const Label& l : labels_) {
        if (const auto xy = projection.project(l.p))
            image.texts.push_back({(*xy)[0], (*xy)[1], l.text, l.color});
    }
    return image;
}

} // namespace refhost
