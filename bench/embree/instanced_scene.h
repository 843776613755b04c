// The scene both ray tracers are measured on: one mesh of about 1,500 planar polygons (a sphere
// of quads with triangle fans at the poles, or a rod made of it) placed N times with random
// rotation, scale and position, and the three ray sets (camera, incoherent nearest-hit, any-hit).
// Deterministic: the same N gives the same scene and rays on every machine.
#pragma once

#include "distribution/instance_node.h"
#include "spatial/object_geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace bench {

struct BenchRay {
    double origin[3];
    double direction[3]; // unit length
    double farDistance;  // 1e14 for unbounded
};

struct InstancedScene {
    varnix::MeshArrays mesh;                 // the representative mesh (points and polygons)
    std::vector<varnix::InstanceNode> nodes; // one per instance
    double extent = 0.0;                     // instances lie in [-extent, extent]^3
};

// A sphere of radius 1 with `segments` around and `rings` from pole to pole: segments * (rings -
// 2) quads and 2 * segments triangles.
varnix::MeshArrays sphereMesh(int segments, int rings);

// The representative: the sphere, or the same mesh squeezed to a quarter across its axis (a rod
// 0.5 wide and 2 long, which a sphere around it bounds poorly).
enum class SceneMesh { Sphere, Rod };

// `count` instances of the mesh with random heading, pitch, bank and uniform scale in [0.5, 1.5],
// spread so that the density stays the same for every count.
InstancedScene makeInstancedScene(std::int64_t count, std::uint64_t seed,
                                  SceneMesh mesh = SceneMesh::Sphere);

// Pinhole camera outside the cloud looking at its centre, width x height rays, unbounded.
std::vector<BenchRay> cameraRays(const InstancedScene& scene, int width, int height);
// Origins uniform in the cloud's cube, directions uniform on the sphere; `farDistance` each.
std::vector<BenchRay> randomRays(const InstancedScene& scene, std::int64_t count,
                                 double farDistance, std::uint64_t seed);

// True when every origin and direction component of every ray is a float value (Embree reads
// floats, so both tracers take the same ray only then). Decided on the bits, so that no
// floating-point optimisation can change the answer.
bool allFloatValues(const std::vector<BenchRay>& rays);

} // namespace bench
