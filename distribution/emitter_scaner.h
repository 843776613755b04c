// The context that the point and polygon emitters hand to the host's mesh scans, and the scan
// callbacks themselves.
#pragma once

#include "distribution/distribution_context.h"
#include "distribution/instance_lists.h"
#include "framework/host/lwmeshes.h"
#include "vecmath/matrix34.h"

#include <cstdint>
#include <vector>

namespace varnix {

struct InstancerSettings;

// One per emitter run, on the caller's stack. Not shared between threads.
struct EmitterScaner {
    const InstancerSettings* instancer = nullptr;
    const DistributionContext* context = nullptr;
    LWMeshInfo* mesh = nullptr; // the frozen mesh being scanned (borrowed)
    InstanceLists* lists = nullptr;
    std::int32_t count = 0; // the frozen mesh's point count
    // Points: 0 when the frozen and unfrozen counts agree, else the unfrozen count; only the
    // first count − skip points emit. Polygons: 0.
    std::int32_t skip = 0;
    std::uint32_t counter = 0; // element number of the next element the host passes

    // Text of a failure inside a scan callback, thrown by `rethrowPending` once the host's scan
    // has returned: exceptions never unwind through the host's scan function.
    const char* pending = nullptr;

    // Polygon corners of the current polygon (point handles, world and rest positions), reused
    // from polygon to polygon so that nothing is allocated per instance.
    std::vector<LWPntID> corners;
    std::vector<Vec3f> world;
    std::vector<Vec3f> rest;

    // The host's scan callbacks: run `scan` for one element and return 0 to go on; after a
    // failure, show it, remember "Exception thrown in EmitterScaner::PointScan" (or PolygonScan)
    // and return 1 to stop the scan.
    static int PointScan(void* scaner, LWPntID point);
    static int PolygonScan(void* scaner, LWPolID polygon);

    // One point: element number `counter`; points at or past count − skip emit nothing.
    // Failures show and throw "Exception thrown in EmitterScaner::scan(LWPntID)".
    void scan(LWPntID point);
    // One polygon of three or more corners. Failures show and throw
    // "Exception thrown in EmitterScaner::scan(LWPolID)".
    void scan(LWPolID polygon);

    // Throws the pending failure, if any.
    void rethrowPending() const;
};

} // namespace varnix
