#include "bench/embree/embree_scene.h"

#include <limits>
#include <stdexcept>

namespace bench {

bool EmbreeScene::monitor(void* user, ssize_t bytes, bool) {
    static_cast<EmbreeScene*>(user)->bytes_ += bytes;
    return true;
}

EmbreeScene::EmbreeScene() {
    device_ = rtcNewDevice("threads=1");
    if (!device_) throw std::runtime_error("Embree: no device");
    rtcSetDeviceMemoryMonitorFunction(device_, monitor, this);
}

EmbreeScene::~EmbreeScene() {
    if (top_) rtcReleaseScene(top_);
    if (mesh_) rtcReleaseScene(mesh_);
    rtcReleaseDevice(device_);
}

int EmbreeScene::buildMesh(const varnix::MeshArrays& mesh) {
    int triangles = 0;
    for (const auto& c : mesh.corners)
        triangles += c.size() >= 3 ? static_cast<int>(c.size()) - 2 : 0;
    mesh_ = rtcNewScene(device_);
    rtcSetSceneFlags(mesh_, RTC_SCENE_FLAG_ROBUST);
    RTCGeometry g = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
    auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
        g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), mesh.points.size()));
    for (std::size_t i = 0; i < mesh.points.size(); ++i)
        for (int a = 0; a < 3; ++a)
            vertices[3 * i + static_cast<std::size_t>(a)] = mesh.points[i].position[a];
    auto* indices = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned),
                                static_cast<std::size_t>(triangles)));
    std::size_t k = 0;
    for (const auto& c : mesh.corners) {
        for (std::size_t i = 1; i + 1 < c.size(); ++i) {
            indices[k++] = static_cast<unsigned>(c[0]);
            indices[k++] = static_cast<unsigned>(c[i]);
            indices[k++] = static_cast<unsigned>(c[i + 1]);
        }
    }
    rtcCommitGeometry(g);
    rtcAttachGeometry(mesh_, g);
    rtcReleaseGeometry(g);
    rtcCommitScene(mesh_);
    return triangles;
}

void EmbreeScene::buildInstances(const std::vector<varnix::InstanceNode>& nodes) {
    top_ = rtcNewScene(device_);
    rtcSetSceneFlags(top_, RTC_SCENE_FLAG_ROBUST);
    for (const varnix::InstanceNode& node : nodes) {
        RTCGeometry g = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_INSTANCE);
        rtcSetGeometryInstancedScene(g, mesh_);
        rtcSetGeometryTransform(g, 0, RTC_FORMAT_FLOAT3X4_ROW_MAJOR, node.toWorld);
        rtcCommitGeometry(g);
        rtcAttachGeometry(top_, g);
        rtcReleaseGeometry(g);
    }
    rtcCommitScene(top_);
}

namespace {

void fillRay(RTCRay& r, const BenchRay& ray) {
    r.org_x = static_cast<float>(ray.origin[0]);
    r.org_y = static_cast<float>(ray.origin[1]);
    r.org_z = static_cast<float>(ray.origin[2]);
    r.dir_x = static_cast<float>(ray.direction[0]);
    r.dir_y = static_cast<float>(ray.direction[1]);
    r.dir_z = static_cast<float>(ray.direction[2]);
    r.tnear = 0.0f;
    r.tfar = ray.farDistance >= 1e14 ? std::numeric_limits<float>::infinity()
                                     : static_cast<float>(ray.farDistance);
    r.time = 0.0f;
    r.mask = 0xFFFFFFFFu;
    r.id = 0;
    r.flags = 0;
}

} // namespace

EmbreeScene::Hit EmbreeScene::nearest(const BenchRay& ray) const {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit rh;
    fillRay(rh.ray, ray);
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(top_, &context, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return {};
    return {rh.ray.tfar, static_cast<long long>(rh.hit.instID[0])};
}

bool EmbreeScene::any(const BenchRay& ray) const {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRay r;
    fillRay(r, ray);
    rtcOccluded1(top_, &context, &r);
    return r.tfar < 0.0f;
}

} // namespace bench
