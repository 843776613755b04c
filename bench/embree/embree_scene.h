// Embree 3's two-level instancing over an InstancedScene: one triangle scene (the mesh's polygons
// split into fans) and one top scene with an instance per node, on a one-thread device.
#pragma once

#include "bench/embree/instanced_scene.h"

#include <embree3/rtcore.h>

namespace bench {

class EmbreeScene {
public:
    EmbreeScene();
    ~EmbreeScene();
    EmbreeScene(const EmbreeScene&) = delete;
    EmbreeScene& operator=(const EmbreeScene&) = delete;

    // Builds the mesh scene; returns its triangle count.
    int buildMesh(const varnix::MeshArrays& mesh);
    // Builds the top scene over `nodes` (their toWorld matrices).
    void buildInstances(const std::vector<varnix::InstanceNode>& nodes);

    // Distance of the nearest hit, or -1 for none.
    double nearest(const BenchRay& ray) const;
    bool any(const BenchRay& ray) const;

    // Bytes Embree reports as allocated by its device (memory monitor).
    long long deviceBytes() const { return bytes_; }

private:
    static bool monitor(void* user, ssize_t bytes, bool post);

    RTCDevice device_ = nullptr;
    RTCScene mesh_ = nullptr;
    RTCScene top_ = nullptr;
    long long bytes_ = 0;
};

} // namespace bench
