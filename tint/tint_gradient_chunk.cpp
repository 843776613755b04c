#include "tint/tint_gradient_chunk.h"

#include <cmath>

namespace varnix {
namespace {

double finiteOrZero(float value) {
    return std::isfinite(value) ? static_cast<double>(value) : 0.0;
}

} // namespace

void TintGradientChunk::read(const LWLoadState* state) {
    int header[3] = {}; // tag, flags, key count
    if (LWLOAD_I4(state, header, 1) != 1 || static_cast<LWID>(header[0]) != gradientTag) return;
    if (LWLOAD_I4(state, header + 1, 2) != 2) return;

    // The count comes from the file: keys are read one by one, never reserved up front, so a
    // damaged count costs no more than the block's own bytes.
    std::vector<TintKey> keys;
    for (int k = 0; k < header[2]; ++k) {
        float values[5] = {};
        if (LWLOAD_FP(state, values, 5) != 5) return; // cut short: keep the old gradient
        if (!std::isfinite(values[0])) continue;
        keys.push_back({static_cast<double>(values[0]),
                        {finiteOrZero(values[1]), finiteOrZero(values[2]), finiteOrZero(values[3])},
                        finiteOrZero(values[4])});
    }

    TintGradient& gradient = bound();
    gradient.gradientFlags = header[1];
    if (keys.empty()) {
        gradient.resetToDefault();
        return;
    }
    gradient.keys = std::move(keys);
    gradient.selected.reset();
    gradient.dragging = 0;
}

void TintGradientChunk::write(const LWSaveState* state) {
    const TintGradient& gradient = bound();
    const int header[3] = {static_cast<int>(gradientTag), gradient.gradientFlags,
                           static_cast<int>(gradient.keys.size())};
    LWSAVE_I4(state, header, 3);
    for (const TintKey& key : gradient.keys) {
        const float values[5] = {static_cast<float>(key.position),
                                 static_cast<float>(key.colour[0]),
                                 static_cast<float>(key.colour[1]),
                                 static_cast<float>(key.colour[2]), static_cast<float>(key.extra)};
        LWSAVE_FP(state, values, 5);
    }
}

void TintGradientChunk::copy(const LWPChunk& other) {
    const auto* source = dynamic_cast<const TintGradientChunk*>(&other);
    if (!source) return;
    TintGradient& gradient = bound();
    gradient.keys = source->bound().keys;
    gradient.gradientFlags = source->bound().gradientFlags;
    gradient.selected.reset();
    gradient.dragging = 0;
}

} // namespace varnix
