#include "tint/strip_events.h"

#include <algorithm>
#include <cstdlib>

namespace varnix {

namespace {

constexpr int kPickDistance = 5; // pixels

// Inserts a key at t after the last key whose position is below t and selects it.
void insertKey(TintGradient& gradient, double t, const TintColour& colour) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < gradient.keys.size(); ++i)
        if (gradient.keys[i].position < t) at = i + 1;
    gradient.keys.insert(gradient.keys.begin() + static_cast<std::ptrdiff_t>(at),
                         TintKey{t, colour, 0.0});
    gradient.selected = at;
}

} // namespace

std::optional<std::size_t> keyUnderMouse(const TintGradient& gradient, const StripGeometry& strip,
                                         int mouseX) {
    std::optional<std::size_t> nearest;
    long best = 0;
    for (std::size_t i = 0; i < gradient.keys.size(); ++i) {
        const int column = strip.x0 + stripColumn(gradient.keys[i].position, strip.width);
        const long distance = std::labs(static_cast<long>(column) - mouseX);
        if (!nearest || distance < best || (distance == best && mouseX > column)) {
            nearest = i;
            best = distance;
        }
    }
    if (!nearest || best > kPickDistance) return std::nullopt;
    return nearest;
}

void moveKey(TintGradient& gradient, std::size_t index, int rx, int width) {
    if (index == 0 || index + 1 >= gradient.keys.size() || width < 2) return;
    const double before = gradient.keys[index - 1].position;
    const double after = gradient.keys[index + 1].position;
    double p = rx / static_cast<double>(width - 1);
    if (p >= after) p = after;
    if (before > p) p = before;
    p = static_cast<int>(p * 100 + 0.5) * 0.01;
    // Rounding to the grid must not carry the key past a neighbour that is off the grid
    // (loaded from a file): the list has to stay in order for the colours to follow it.
    p = std::min(p, after);
    p = std::max(p, before);
    gradient.keys[index].position = p;
}

std::optional<std::size_t> applyStripEvent(TintGradient& gradient, const StripGeometry& strip,
                                           const StripEvent& event) {
    if (strip.width < 2 || gradient.keys.empty()) return std::nullopt;
    if (event.dragging) {
        if (gradient.selected && gradient.dragging)
            moveKey(gradient, *gradient.selected, event.rx, strip.width);
        return std::nullopt;
    }

    const std::optional<std::size_t> previous = gradient.selected;
    const std::optional<std::size_t> picked = keyUnderMouse(gradient, strip, event.mouseX);
    gradient.selected = picked;
    gradient.dragging = 0;

    if (!picked) {
        const double t = std::clamp(event.rx / static_cast<double>(strip.width - 1), 0.0, 1.0);
        const TintColour colour =
            event.qualifier && previous ? gradient.keys[*previous].colour : gradient.colourAt(t);
        insertKey(gradient, t, colour);
        return std::nullopt;
    }
    const std::size_t key = *picked;
    switch (stripBand(event.ry, strip.height)) {
    case StripBand::Top:
        if (event.qualifier && key != 0 && key + 1 != gradient.keys.size()) {
            gradient.keys.erase(gradient.keys.begin() + static_cast<std::ptrdiff_t>(key));
            gradient.selected.reset();
        } else {
            gradient.dragging = 1;
        }
        return std::nullopt;
    case StripBand::Middle:
        if (previous == picked) gradient.selected.reset();
        return std::nullopt;
    case StripBand::Bottom:
        if (event.qualifier && previous) {
            gradient.keys[key].colour = gradient.keys[*previous].colour;
            return std::nullopt;
        }
        return key;
    }
    return std::nullopt;
}

} // namespace varnix
