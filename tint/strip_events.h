// What a press or a drag on the gradient strip does to the gradient: pick, insert, move, delete,
// deselect and copy a colour. The colour picker itself is the panel's business; a press that
// asks for it answers the key to pick a colour for.
#pragma once

#include <cstddef>
#include <optional>

#include "tint/strip_geometry.h"
#include "tint/tint_gradient.h"

namespace varnix {

// One mouse event on the strip.
struct StripEvent {
    int rx = 0, ry = 0;     // position relative to the strip's top-left corner
    bool dragging = false;  // a move with the button held after a press
    int mouseX = 0;         // the mouse x in panel pixels
    bool qualifier = false; // any qualifier key held
};

// The key whose column is nearest to `mouseX` (panel pixels), keys taken in list order: on an
// equal distance a later key wins only when the mouse lies right of its column. None when the
// nearest is more than 5 pixels away.
std::optional<std::size_t> keyUnderMouse(const TintGradient& gradient, const StripGeometry& strip,
                                         int mouseX);

// Moves key `index` to the strip position rx: only a key with both neighbours moves; it stops at
// a neighbour's position and lands on the 0.01 grid (still never past a neighbour).
void moveKey(TintGradient& gradient, std::size_t index, int rx, int width);

// Applies one event to the gradient (selection, drag state and keys). Answers the key whose
// colour the user is to pick with the colour picker, or none. A strip narrower than two pixels
// changes nothing.
std::optional<std::size_t> applyStripEvent(TintGradient& gradient, const StripGeometry& strip,
                                           const StripEvent& event);

} // namespace varnix
