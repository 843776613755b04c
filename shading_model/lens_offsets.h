// Where on the lens each antialiasing pass looks from, for depth of field: four fixed patterns of
// points in the unit disc (one for 9, 17 and 33 passes, the centre for any other count).
#pragma once

namespace varnix {

struct LensOffset {
    double x = 0.0, y = 0.0; // in units of the aperture radius
};

// The lens position of pass `pass` (from 0) when the scene renders `maxSamples` passes per
// pixel: the pattern's entry, scaled by 0.96. A pass beyond the pattern takes its last usable
// entry; entries past the ones listed are the centre.
LensOffset lensOffset(int maxSamples, int pass);

} // namespace varnix
