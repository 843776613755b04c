// The host's side of custom object drawing: an LWCustomObjAccess whose drawing functions record
// every call, in call order, for a viewport to render afterwards (or for a test to read).
//
//   DrawRecorder recorder(LWVIEW_CAMERA, /*selected=*/true);
//   instance.evaluateCustomObject(&recorder.access());
//   for (const DrawCall& call : recorder.calls()) ...
//
// A recorder made with a sink hands each call to it as it is made and keeps nothing, so that a
// drawing of a million instances is not held call by call.
//
// The access record points back at the recorder (its display data), so the recorder must stay
// where it is while the module draws: it is neither copyable nor movable. Not thread-safe; one
// evaluate at a time.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "framework/host/lwcustobj.h"

namespace refhost {

enum class DrawOp {
    SetColor,
    SetPattern,
    SetTexture,
    SetUVs,
    Point,
    Line,
    Triangle,
    Quad,
    Circle,
    Text,
    SetCSysItem,
    Polygon,
    PolyIndexed,
    SetDrawMode,
    Disk,
};

using DrawPoint = std::array<double, 3>;

// One drawing call with its arguments. Only the fields of the call's kind are meaningful.
struct DrawCall {
    DrawOp op = DrawOp::Point;
    std::array<float, 4> color{}; // SetColor
    int value = 0;           // SetPattern: LWLPAT_*; SetDrawMode: LWCODRAW_* bits; Text: LWJUST_*;
                             // SetTexture: size
    int csys = LWCSYS_WORLD; // the geometry calls' coordinate system
    std::vector<DrawPoint> points; // Point 1, Line 2, Triangle 3, Quad 4, Circle/Disk/Text 1,
                                   // Polygon and PolyIndexed (resolved through the indices) n
    double radius = 0.0;           // Circle, Disk
    std::string text;              // Text
    LWItemID item = LWITEM_NULL;   // SetCSysItem
};

class DrawRecorder {
public:
    // `view`: LWVIEW_*; `selected` sets LWCOFL_SELECTED in the access's flags.
    explicit DrawRecorder(int view = LWVIEW_CAMERA, bool selected = false);
    // Hands every call to `sink` instead of keeping it; calls() stays empty.
    DrawRecorder(int view, bool selected, std::function<void(const DrawCall&)> sink);
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;

    // The record to hand to the module's evaluate. Valid while this recorder lives.
    const LWCustomObjAccess& access() const { return access_; }
    LWCustomObjAccess& access() { return access_; }

    void setSelected(bool selected);
    bool selected() const { return (access_.flags & LWCOFL_SELECTED) != 0; }
    // The eye the access reports (viewPos, viewDir); world space, `direction` of unit length.
    void setView(const double position[3], const double direction[3]);

    const std::vector<DrawCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // Calls of one kind.
    std::size_t count(DrawOp op) const;

    // Used by the access's functions.
    void record(DrawCall call) {
        if (sink_)
            sink_(call);
        else
            calls_.push_back(std::move(call));
    }

private:
    LWCustomObjAccess access_{};
    std::vector<DrawCall> calls_;
    std::function<void(const DrawCall&)> sink_;
};

} // namespace refhost
