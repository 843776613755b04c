// The host rays a render traces, counted by kind, and optionally logged one by one so that a
// benchmark can replay the very same rays through raw Embree.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace refhost::render {

// Host rays by kind. `probe`: the rays the module asks for through rayCast and rayShade.
struct RayCounts {
    std::uint64_t camera = 0, shadow = 0, reflection = 0, refraction = 0, probe = 0;

    std::uint64_t total() const { return camera + shadow + reflection + refraction + probe; }
    RayCounts& operator+=(const RayCounts& o) {
        camera += o.camera;
        shadow += o.shadow;
        reflection += o.reflection;
        refraction += o.refraction;
        probe += o.probe;
        return *this;
    }
};

// One host ray as raw Embree takes it (floats): from `tnear` to `tfar` along `direction`;
// `occlusion` for an any-hit (shadow) query, else a nearest-hit query.
struct LoggedRay {
    float origin[3], direction[3];
    float tnear, tfar;
    bool occlusion;
};

// The rays of a render, appended from every render thread. Logging takes a lock per ray: it is
// for a benchmark's untimed recording run, never for a timed render.
class RayLog {
public:
    void add(const LoggedRay& ray) {
        std::lock_guard lock(mutex_);
        rays_.push_back(ray);
    }
    // In no fixed order across threads.
    const std::vector<LoggedRay>& rays() const { return rays_; }

private:
    std::mutex mutex_;
    std::vector<LoggedRay> rays_;
};

} // namespace refhost::render
