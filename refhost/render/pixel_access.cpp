#include "refhost/render/pixel_access.h"

namespace refhost::render {

namespace {

struct Bound {
    FrameImage* image = nullptr;
    int x = 0, y = 0;
};
thread_local Bound tlsPixel;

float* slot(LWBufferType type) {
    FrameImage* img = tlsPixel.image;
    if (!img) return nullptr;
    const std::size_t i = img->index(tlsPixel.x, tlsPixel.y);
    if (type >= LWBUF_RED && type <= LWBUF_ALPHA)
        return &img->rgba[4 * i + static_cast<std::size_t>(type - LWBUF_RED)];
    if (type == LWBUF_DEPTH) return &img->depth[i];
    return nullptr;
}

void getVal(LWBufferType type, int num, float* values) {
    for (int k = 0; values && k < num; ++k) {
        const float* s = slot(type + k);
        values[k] = s ? *s : 0.0f;
    }
}

void setVal(LWBufferType type, int num, const float* values) {
    for (int k = 0; values && k < num; ++k)
        if (float* s = slot(type + k)) *s = values[k];
}

void setRGBA(const float rgba[4]) {
    setVal(LWBUF_RED, 4, rgba);
}

const float* bufLine(LWBufferType, int) {
    return nullptr;
}

} // namespace

PixelScope::PixelScope(FrameImage& pass, int x, int y, double sx, double sy,
                       const RayFunctions& f) {
    tlsPixel = {&pass, x, y};
    access_.sx = sx;
    access_.sy = sy;
    access_.getVal = getVal;
    access_.setVal = setVal;
    access_.setRGBA = setRGBA;
    access_.bufLine = bufLine;
    f.copyTo(access_);
}

PixelScope::~PixelScope() {
    tlsPixel = {};
}

} // namespace refhost::render
