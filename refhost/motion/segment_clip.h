// Clipping a 2-D segment to an axis-aligned rectangle (Liang-Barsky): what the pictures the
// host draws (viewport previews, panel canvases) keep of a line.
#pragma once

#include <algorithm>

namespace refhost {

// The part of the segment from (x0, y0) along (dx, dy) (parameters 0 .. 1) inside the rectangle
// [xMin, xMax] x [yMin, yMax]: narrows t0 .. t1 (start with 0 .. 1) to it. False when nothing is
// inside.
inline bool clipSegment(double x0, double y0, double dx, double dy, double xMin, double yMin,
                        double xMax, double yMax, double& t0, double& t1) {
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xMin, xMax - x0, y0 - yMin, yMax - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    return true;
}

} // namespace refhost
