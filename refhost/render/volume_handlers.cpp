#include "refhost/render/volume_handlers.h"

#include <algorithm>
#include <cmath>

#include "framework/host/lwvolume.h"

namespace refhost::render {

namespace {

struct Collected {
    std::vector<LWVolumeSample> samples;
};

void addSample(void* ray, LWVolumeSample* sample) {
    if (ray && sample) static_cast<Collected*>(ray)->samples.push_back(*sample);
}

double sanitizedOpacity(double v) {
    if (std::isnan(v) || v < 0.0) return 0.0;
    return v; // +inf stays: transmittance 0
}

double sanitizedColour(double v) {
    return std::isfinite(v) && v > 0.0 ? v : 0.0;
}

double getOpacity(void* ray, double dist, double opacity[3]) {
    double sum[3] = {0.0, 0.0, 0.0};
    if (ray)
        for (const LWVolumeSample& s : static_cast<Collected*>(ray)->samples)
            if (s.dist < dist)
                for (int c = 0; c < 3; ++c)
                    sum[c] += sanitizedOpacity(s.opacity[c]);
    if (opacity)
        for (int c = 0; c < 3; ++c)
            opacity[c] = sum[c];
    return (sum[0] + sum[1] + sum[2]) / 3.0;
}

} // namespace

Vec3 SegmentResult::over(Vec3 behind) const {
    return {colour.x + transmittance.x * behind.x, colour.y + transmittance.y * behind.y,
            colour.z + transmittance.z * behind.z};
}

VolumeHandlers::VolumeHandlers(std::vector<Instance*> instances, RayFunctions functions)
    : functions_(functions) {
    for (Instance* i : instances)
        handlers_.push_back({i, i->flags()});
}

SegmentResult VolumeHandlers::evaluate(const Segment& s) const {
    SegmentResult result;
    if (handlers_.empty()) return result;
    Collected collected;
    LWVolumeAccess access{};
    access.ray = &collected;
    access.flags = s.flags;
    access.source = reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(s.source));
    access.o[0] = s.origin.x;
    access.o[1] = s.origin.y;
    access.o[2] = s.origin.z;
    access.dir[0] = s.direction.x;
    access.dir[1] = s.direction.y;
    access.dir[2] = s.direction.z;
    access.farClip = s.farClip;
    access.nearClip = s.nearClip;
    access.oDist = s.pathDistance;
    access.frustum = s.frustum;
    access.addSample = addSample;
    access.getOpacity = getOpacity;
    functions_.copyTo(access);
    access.bounces = s.bounces;
    for (const Handler& h : handlers_) {
        if (s.rayKind != 0 && !(h.flags & static_cast<unsigned>(s.rayKind))) continue;
        access.rayColor[0] = s.rayColor.x;
        access.rayColor[1] = s.rayColor.y;
        access.rayColor[2] = s.rayColor.z;
        h.instance->evaluateVolume(&access);
    }
    auto& samples = collected.samples;
    std::erase_if(samples, [&](const LWVolumeSample& v) {
        return !(v.dist >= 0.0 && v.dist <= s.farClip);
    });
    std::stable_sort(samples.begin(), samples.end(),
                     [](const LWVolumeSample& a, const LWVolumeSample& b) { return a.dist < b.dist; });
    double t[3] = {1.0, 1.0, 1.0};
    double c[3] = {0.0, 0.0, 0.0};
    for (const LWVolumeSample& v : samples) {
        for (int k = 0; k < 3; ++k) {
            const double through = std::exp(-sanitizedOpacity(v.opacity[k]));
            c[k] += t[k] * (1.0 - through) * sanitizedColour(v.color[k]);
            t[k] *= through;
        }
        result.anySample = true;
        if (result.opaqueDistance < 0.0 && (t[0] + t[1] + t[2]) / 3.0 < 0.5)
            result.opaqueDistance = v.dist;
    }
    result.colour = {c[0], c[1], c[2]};
    result.transmittance = {t[0], t[1], t[2]};
    return result;
}

} // namespace refhost::render
