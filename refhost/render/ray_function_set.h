// The four ray functions the host offers in every access record (volume, pixel, shader,
// micro-polygon), and the one place that copies them into a record.
#pragma once

#include "framework/host/lwraytrace.h"

namespace refhost::render {

struct RayFunctions {
    LWIlluminateFunc* illuminate = nullptr;
    LWRayTraceFunc* rayTrace = nullptr;
    LWRayCastFunc* rayCast = nullptr;
    LWRayShadeFunc* rayShade = nullptr;

    // Fills the four pointers of an access record that carries them under these names.
    template <class Record> void copyTo(Record& record) const {
        record.illuminate = illuminate;
        record.rayTrace = rayTrace;
        record.rayCast = rayCast;
        record.rayShade = rayShade;
    }
};

} // namespace refhost::render
