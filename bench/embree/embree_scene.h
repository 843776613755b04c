// Embree 3's two-level instancing over an InstancedScene: one triangle scene (the mesh's polygons
// split into fans) and one top scene with an instance per node, on a one-thread device. Both scenes
// are built robust: in its fast mode Embree lets a few rays slip through the shared edges of
// neighbouring triangles (we measured about one camera ray in 16,000 here), which would make it a
// poor yardstick for the cross-check; its throughput differs little between the modes.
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

    struct Hit {
        double distance = -1.0;  // -1 for none
        long long instance = -1; // the node's index, -1 for none
    };
    // The nearest hit.
    Hit nearest(const BenchRay& ray) const;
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
