// The tint gradient: colour keys along 0 .. 1 from which the tint shader picks an object's or an
// instance's colour, blended in a linearised (gamma 2.2) space.
//
// Threading: `colourAt` only reads and may run on any number of render threads at once; the keys
// change only through the panel, loading and copying, which the host never runs while rendering.
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace varnix {

using TintColour = std::array<double, 3>; // linear red, green, blue, 0 .. 1

struct TintKey {
    double position = 0.0; // 0 .. 1
    TintColour colour{0.0, 0.0, 0.0};
    double extra = 0.0; // saved and loaded with the key; nothing reads it
};

struct TintGradient {
    // A new gradient: black at 0, white at 1.
    TintGradient();

    // In list order, which is ascending position for every gradient the editor made; a loaded
    // list is kept in the order read. Never empty.
    std::vector<TintKey> keys;
    std::optional<std::size_t> selected; // the key the editor selected; not saved
    int gradientFlags = 0;               // saved and copied; nothing reads it
    int dragging = 0;                    // 1 while the editor drags the selected key; not saved

    // The colour at `t`: the first key's at or below 0, the last key's at or above 1, else the
    // blend between the first consecutive pair k, n (in list order) with k.position <= t <=
    // n.position: (k^2.2 + f (n^2.2 - k^2.2))^(1/2.2) per component with f = (t - k.position) /
    // (n.position - k.position), clamped to 0 .. 1 (k's colour when both sit at one position).
    // No bracketing pair (keys out of order): the first key's colour. NaN `t`: the first key's.
    TintColour colourAt(double t) const;

    // The gamma-2.2 blend of colourAt between two colours at fraction f (0 at `from`, 1 at `to`),
    // each component clamped to 0 .. 1. A fraction outside 0 .. 1 extrapolates, still clamped
    // (a linearised value below 0 gives 0).
    static TintColour blend(const TintColour& from, const TintColour& to, double f);

    // Replaces the keys by black at 0 and white at 1 and clears the selection.
    void resetToDefault();
};

// The gradient's value at an ordinary (not instanced) object: a pseudo-random pick derived from
// the object's item number, the same for the same object in every frame and run.
double objectTintPosition(unsigned int objectItemNumber);

} // namespace varnix
