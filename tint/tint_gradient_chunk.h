// The tint gradient's scene chunk "GRAD": through the host's save state, I4 the kind tag "GRAD",
// I4 the gradient's flags, I4 the number of keys, then per key in list order FP position, red,
// green, blue and extra.
#pragma once

#include "framework/lwp_chunk.h"
#include "tint/tint_gradient.h"

namespace varnix {

inline constexpr LWID gradientTag = packChunkId("GRAD");

class TintGradientChunk : public LWPChunk {
public:
    TintGradientChunk(const char* idText, TintGradient* gradient) : LWPChunk(idText, gradient) {}

    // Another kind tag, or a block that ends before its last key, leaves the gradient as it was.
    // Otherwise the keys are replaced in the order read (floats widened), the selection and a
    // drag are cleared, and the flags are taken. Keys with a non-finite position are left out
    // and non-finite colour components read as 0, so that no colour of the gradient can be NaN;
    // a block left without keys gives the default black-to-white gradient, since a gradient
    // without keys has no colour at all.
    void read(const LWLoadState* state) override;
    void write(const LWSaveState* state) override;
    // The other gradient's keys and flags; the selection and a drag are cleared.
    void copy(const LWPChunk& other) override;

    TintGradient& bound() const { return *static_cast<TintGradient*>(value()); }
};

} // namespace varnix
