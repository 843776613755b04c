// The host's ray tracing of one pass: camera rays, secondary rays, shadows and the four ray
// functions handed to the module's handlers, over the host geometry of the pass's time, the
// module's volumetric handlers on every segment and the host's own shading of its surfaces.
//
// Threading: immutable after construction; every method may run on any number of render threads
// at once. Per-ray state lives on the stack.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/host/lwshader.h"
#include "refhost/render/camera_model.h"
#include "refhost/render/host_geometry.h"
#include "refhost/render/ray_counts.h"
#include "refhost/render/surface_shaders.h"
#include "refhost/render/volume_handlers.h"
#include "refhost/shading/shading_host.h"
#include "refhost/shading/surface_sample.h"
#include "refhost/shading/surface_textures.h"

namespace refhost::render {

// Everything a pass traces against, owned elsewhere and alive for the whole pass.
struct TracerInputs {
    const HostGeometry* geometry = nullptr;
    const VolumeHandlers* volumes = nullptr; // may be empty
    const SurfaceShaders* shaders = nullptr; // may be null
    const shading::SurfaceTextures* textures = nullptr;
    shading::ShadingSettings settings;
    std::vector<shading::LightState> lights;
    ItemId camera = kNullItem;
    double frustum = 0.0;   // camera pixel footprint per metre
    double spotSlope = 0.0; // footprint growth per metre of camera rays
    RayLog* log = nullptr;  // every host ray is appended when set (benchmarks only)
};

// What a camera ray found.
struct PixelSample {
    Vec3 colour;
    double alpha = 0.0;     // coverage
    double distance = 1e14; // along the ray to the nearest opaque thing; 1e14 for none
};

class SceneTracer : public shading::ShadingHost {
public:
    explicit SceneTracer(TracerInputs inputs);

    const TracerInputs& inputs() const { return in_; }

    PixelSample cameraRay(const CameraRay& ray) const;

    // The ray functions (see lwraytrace.h); `depth` is that of the evaluation calling them.
    int illuminate(LWItemID light, Vec3 position, Vec3& direction, Vec3& colour) const;
    double rayCast(Vec3 position, Vec3 direction) const;
    double rayShade(Vec3 position, Vec3 direction, LWShaderAccess* access, int depth) const;
    double rayTrace(Vec3 position, Vec3 direction, Vec3& colour, int depth) const;

    // shading::ShadingHost
    const shading::ShadingSettings& settings() const override { return in_.settings; }
    const std::vector<shading::LightState>& lights() const override { return in_.lights; }
    bool hostShadowed(const shading::LightRay& ray) const override;
    bool volumeTransmission(const shading::LightState& light, const shading::LightRay& ray,
                            Vec3& transmission) const override;
    bool traceRay(const shading::TraceRequest& request, Vec3& colour,
                  double& coverage) const override;

    // Rays traced on the calling thread since the last call (camera, shadow and secondary rays
    // against host geometry), by kind; resets the counts.
    static RayCounts takeRayCounts();

private:
    struct RayState {
        Vec3 origin, direction;
        RayKind kind = RayKind::Camera;
        QueryExclusion exclude;
        int depth = 0;
        int budget = 64;
        int rayFlags = 0; // LWRT_* of the ray
        double spotSlope = 0.0;
        double pathDistance = 0.0;
        double currentIor = 1.0;
    };
    struct Traced {
        Vec3 colour;
        double coverage = 0.0;
        double distance = 1e14;
        bool hit = false;
    };
    // Host geometry then the volumetric segment in front of it; `environment` shows where
    // nothing is met.
    Traced trace(const RayState& ray, Vec3 environment) const;
    // The shaded colour of a host hit, with what lies behind it when the surface lets light
    // through.
    Traced shadeHit(const RayState& ray, const GeometryHit& hit, Vec3 environment) const;
    // The surface sample of a hit (micro-polygon filled, shaders applied).
    shading::SurfaceSample sampleOf(const RayState& ray, const GeometryHit& hit,
                                    LWMicropol& mp) const;
    double tnearAt(Vec3 p) const;

    TracerInputs in_;
    RayFunctions functions_;
};

} // namespace refhost::render
