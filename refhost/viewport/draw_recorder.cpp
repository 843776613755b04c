#include "refhost/viewport/draw_recorder.h"

#include <algorithm>
#include <utility>

namespace refhost {

namespace {

DrawRecorder& recorderOf(void* dispData) {
    return *static_cast<DrawRecorder*>(dispData);
}

DrawPoint point(const double p[3]) {
    return p ? DrawPoint{p[0], p[1], p[2]} : DrawPoint{0.0, 0.0, 0.0};
}

void recordGeometry(void* dispData, DrawOp op, std::vector<DrawPoint> points, int csys) {
    DrawCall call;
    call.op = op;
    call.points = std::move(points);
    call.csys = csys;
    recorderOf(dispData).record(std::move(call));
}

void setColor(void* dispData, const float rgba[4]) {
    DrawCall call;
    call.op = DrawOp::SetColor;
    if (rgba) std::copy(rgba, rgba + 4, call.color.begin());
    recorderOf(dispData).record(std::move(call));
}

void setPattern(void* dispData, int pattern) {
    DrawCall call;
    call.op = DrawOp::SetPattern;
    call.value = pattern;
    recorderOf(dispData).record(std::move(call));
}

// Textures and UVs are recorded without their data: the viewport draws outlines only.
void setTexture(void* dispData, int size, const unsigned char*) {
    DrawCall call;
    call.op = DrawOp::SetTexture;
    call.value = size;
    recorderOf(dispData).record(std::move(call));
}

void setUVs(void* dispData, const double[2], const double[2], const double[2], const double[2]) {
    DrawCall call;
    call.op = DrawOp::SetUVs;
    recorderOf(dispData).record(std::move(call));
}

void drawPoint(void* dispData, const double p[3], int csys) {
    recordGeometry(dispData, DrawOp::Point, {point(p)}, csys);
}

void drawLine(void* dispData, const double a[3], const double b[3], int csys) {
    recordGeometry(dispData, DrawOp::Line, {point(a), point(b)}, csys);
}

void drawTriangle(void* dispData, const double a[3], const double b[3], const double c[3],
                  int csys) {
    recordGeometry(dispData, DrawOp::Triangle, {point(a), point(b), point(c)}, csys);
}

void drawQuad(void* dispData, const double a[3], const double b[3], const double c[3],
              const double d[3], int csys) {
    recordGeometry(dispData, DrawOp::Quad, {point(a), point(b), point(c), point(d)}, csys);
}

void drawRound(void* dispData, DrawOp op, const double center[3], double radius, int csys) {
    DrawCall call;
    call.op = op;
    call.points = {point(center)};
    call.radius = radius;
    call.csys = csys;
    recorderOf(dispData).record(std::move(call));
}

void drawCircle(void* dispData, const double center[3], double radius, int csys) {
    drawRound(dispData, DrawOp::Circle, center, radius, csys);
}

void drawDisk(void* dispData, const double center[3], double radius, int csys) {
    drawRound(dispData, DrawOp::Disk, center, radius, csys);
}

void drawText(void* dispData, const double p[3], const char* text, int just, int csys) {
    DrawCall call;
    call.op = DrawOp::Text;
    call.points = {point(p)};
    call.text = text ? text : "";
    call.value = just;
    call.csys = csys;
    recorderOf(dispData).record(std::move(call));
}

void setCSysItem(void* dispData, LWItemID item) {
    DrawCall call;
    call.op = DrawOp::SetCSysItem;
    call.item = item;
    recorderOf(dispData).record(std::move(call));
}

void drawPolygon(void* dispData, unsigned int numPoints, const double (*points)[3], int csys) {
    std::vector<DrawPoint> corners;
    if (points) {
        corners.reserve(numPoints);
        for (unsigned int i = 0; i < numPoints; ++i)
            corners.push_back(point(points[i]));
    }
    recordGeometry(dispData, DrawOp::Polygon, std::move(corners), csys);
}

// The indices are resolved into points; the module gives no point count, so an index is trusted
// as the real host trusts it.
void drawPolyIndexed(void* dispData, unsigned int numIndices, const unsigned int* indices,
                     const double (*points)[3], int csys) {
    std::vector<DrawPoint> corners;
    if (indices && points) {
        corners.reserve(numIndices);
        for (unsigned int i = 0; i < numIndices; ++i)
            corners.push_back(point(points[indices[i]]));
    }
    recordGeometry(dispData, DrawOp::PolyIndexed, std::move(corners), csys);
}

void setDrawMode(void* dispData, unsigned int mode) {
    DrawCall call;
    call.op = DrawOp::SetDrawMode;
    call.value = static_cast<int>(mode);
    recorderOf(dispData).record(std::move(call));
}

} // namespace

DrawRecorder::DrawRecorder(int view, bool selected, std::function<void(const DrawCall&)> sink)
    : DrawRecorder(view, selected) {
    sink_ = std::move(sink);
}

DrawRecorder::DrawRecorder(int view, bool selected) {
    access_.view = view;
    access_.dispData = this;
    access_.setColor = setColor;
    access_.setPattern = setPattern;
    access_.setTexture = setTexture;
    access_.setUVs = setUVs;
    access_.point = drawPoint;
    access_.line = drawLine;
    access_.triangle = drawTriangle;
    access_.quad = drawQuad;
    access_.circle = drawCircle;
    access_.text = drawText;
    access_.viewDir[2] = 1.0;
    access_.setCSysItem = refhost::setCSysItem;
    access_.polygon = drawPolygon;
    access_.polyIndexed = drawPolyIndexed;
    access_.setDrawMode = setDrawMode;
    access_.disk = drawDisk;
    setSelected(selected);
}

void DrawRecorder::setSelected(bool selected) {
    access_.flags =
        selected ? (access_.flags | LWCOFL_SELECTED) : (access_.flags & ~LWCOFL_SELECTED);
}

void DrawRecorder::setView(const double position[3], const double direction[3]) {
    for (int i = 0; i < 3; ++i) {
        access_.viewPos[i] = position[i];
        access_.viewDir[i] = direction[i];
    }
}

std::size_t DrawRecorder::count(DrawOp op) const {
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(),
                                                  [op](const DrawCall& c) { return c.op == op; }));
}

} // namespace refhost
