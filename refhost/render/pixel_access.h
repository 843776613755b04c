// The pixel filter's access record over one pass's buffers: getVal and setVal read and write
// the buffers of the pixel being filtered on the calling thread (bound with a PixelScope).
#pragma once

#include "framework/host/lwfilter.h"
#include "refhost/render/frame_image.h"
#include "refhost/render/volume_handlers.h"

namespace refhost::render {

// An access record for pixel (x, y) of `pass` on this thread; its functions work while the
// scope lives. `sx`, `sy` are the pass's sample position in that pixel: the pixel plus the pass's
// sub-pixel offset, the same point the host's own camera ray for the pass goes through, so that
// a pixel filter's ray antialiases like the host's. Buffers: LWBUF_RED .. LWBUF_BLUE colour, LWBUF_ALPHA, LWBUF_DEPTH; every other
// buffer reads 0 and ignores writes.
class PixelScope {
public:
    PixelScope(FrameImage& pass, int x, int y, double sx, double sy, const RayFunctions& functions);
    ~PixelScope();
    PixelScope(const PixelScope&) = delete;
    PixelScope& operator=(const PixelScope&) = delete;
    const LWPixelAccess* access() const { return &access_; }

private:
    LWPixelAccess access_{};
};

} // namespace refhost::render
