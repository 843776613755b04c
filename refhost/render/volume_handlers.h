// The module's volumetric handlers as the host calls them on ray segments, and the front-to-back
// integration of the samples they add.
//
// Integration: samples are taken in order of distance (ties in the order they were added); a
// sample's opacity is optical depth per channel, so its transmittance is exp(-opacity); its
// colour is added weighted by (1 - its transmittance) and by the transmittance in front of it.
// What lies behind the segment shows through the remaining transmittance. Garbage does not
// poison the image: a NaN or negative opacity counts as 0, an infinite one as opaque; NaN,
// infinite or negative colours count as 0; samples outside the segment are dropped.
//
// Threading: evaluate may run on many render threads at once, as the module's contract allows.
#pragma once

#include <vector>

#include "refhost/render/ray_function_set.h"
#include "refhost/loader/handler_server.h"
#include "refhost/motion/vec3.h"
#include "refhost/scene/item_id.h"

namespace refhost::render {

// One ray segment handed to the handlers.
struct Segment {
    Vec3 origin;
    Vec3 direction;         // unit
    double nearClip = 0.0;  // metres from origin
    double farClip = 1e14;  // metres from origin; the host's surface, or 1e14 for none
    int flags = 0;          // LWVEF_* bits: LWVEF_COLOR for colour rays, LWVEF_RAYTRACE off camera
    int rayKind = 0;        // 0 camera, else LWVOLF_SHADOWS, _REFLECTIONS or _REFRACTIONS
    ItemId source = kNullItem; // the camera, or the light of a shadow ray
    Vec3 rayColor;          // what the host found behind the segment
    double frustum = 0.0;
    double pathDistance = 0.0; // distance of origin from the camera along the path
    int bounces = 0;
};

struct SegmentResult {
    Vec3 colour;                          // light added by the samples (before what is behind)
    Vec3 transmittance{1.0, 1.0, 1.0};    // of the whole segment
    double opaqueDistance = -1.0;         // where the mean transmittance first fell below 1/2
    bool anySample = false;

    // This segment in front of `behind`.
    Vec3 over(Vec3 behind) const;
};

class VolumeHandlers {
public:
    VolumeHandlers() = default;
    // `instances` (not owned; must outlive this object) are asked for their flags now.
    VolumeHandlers(std::vector<Instance*> instances, RayFunctions functions);

    bool empty() const { return handlers_.empty(); }
    // Calls every handler that takes rays of the segment's kind and integrates their samples.
    SegmentResult evaluate(const Segment& segment) const;

private:
    struct Handler {
        Instance* instance;
        unsigned flags;
    };
    std::vector<Handler> handlers_;
    RayFunctions functions_;
};

} // namespace refhost::render
