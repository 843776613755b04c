// Where things sit on the gradient strip: the hot area the host reports for the strip control,
// key columns and the three bands a press can fall in.
#pragma once

#include <algorithm>

namespace varnix {

// The strip control's hot area: left x0, top y0, width W and height H in panel pixels.
struct StripGeometry {
    int x0 = 0, y0 = 0;
    int width = 0, height = 0;
};

// A key's column relative to the strip's left edge: (int)((W - 1) * position + 0.5). Positions
// far outside 0 .. 1 (a hand-edited file) are held a strip's width beyond either edge, which
// keeps the conversion defined and changes no column that could be seen or clicked.
inline int stripColumn(double position, int width) {
    const double column = (width - 1) * position + 0.5;
    const double limit = 2.0 * std::max(width, 1);
    return static_cast<int>(std::clamp(column, -limit, limit));
}

enum class StripBand { Top, Middle, Bottom };

// The band of a press `y` pixels below the strip's top: top below a quarter of the height,
// bottom above seven tenths, middle between (both limits included).
inline StripBand stripBand(int y, int height) {
    if (y < 0.25 * height) return StripBand::Top;
    if (y > 0.7 * height) return StripBand::Bottom;
    return StripBand::Middle;
}

} // namespace varnix
