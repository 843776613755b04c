#include "refhost/render/host_geometry.h"

#include <embree3/rtcore.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "refhost/subdiv/frozen_mesh.h"
#include "refhost/scene/scene.h"
#include "refhost/scene/scene_transform.h"

namespace refhost::render {

namespace {

// Geometry masks: which kinds of ray see an object.
constexpr unsigned kSeenByCamera = 1u, kSeenByRays = 2u, kCastsShadow = 4u;

unsigned maskOf(RayKind kind) {
    switch (kind) {
    case RayKind::Camera:
        return kSeenByCamera;
    case RayKind::Secondary:
        return kSeenByRays;
    case RayKind::Shadow:
        break;
    }
    return kCastsShadow;
}

// Face normal of corners P0 .. Plast: normalize((Plast - P1) x (P0 - P1)) in single precision;
// fewer than three corners give (0, 1, 0).
FloatVec faceNormal(const std::vector<FloatVec>& points, const MeshPolygon& p) {
    if (p.vertices.size() < 3) return {0.0f, 1.0f, 0.0f};
    const FloatVec p0 = points[p.vertices[0]], p1 = points[p.vertices[1]],
                   last = points[p.vertices.back()];
    return normalize(cross(last - p1, p0 - p1));
}

// Projection tag: 3 for a non-planar polygon, else the dominant axis of its normal (ties prefer
// y over x, and x or y over z).
std::uint8_t projectionTag(const std::vector<FloatVec>& points, const MeshPolygon& p, FloatVec n) {
    if (p.vertices.size() > 3) {
        FloatVec c{};
        for (std::uint32_t v : p.vertices) {
            c.x += points[v].x;
            c.y += points[v].y;
            c.z += points[v].z;
        }
        const float k = 1.0f / static_cast<float>(p.vertices.size());
        c = {c.x * k, c.y * k, c.z * k};
        double sum = 0.0;
        for (std::uint32_t v : p.vertices) {
            const float d = dot(normalize(points[v] - c), n);
            sum += static_cast<double>(d) * d;
        }
        if (!(std::sqrt(sum / static_cast<double>(p.vertices.size())) < 1e-5)) return 3;
    }
    int a = std::fabs(n.y) >= std::fabs(n.x) ? 1 : 0;
    const float na = a == 1 ? n.y : n.x;
    if (std::fabs(na) < std::fabs(n.z)) a = 2;
    return static_cast<std::uint8_t>(a);
}

const Surface& defaultSurface() {
    static const Surface s = Surface::withDefaults("Default");
    return s;
}

// Corner normals: each corner starts at its polygon's face normal N and adds the face normal of
// every other polygon at the corner's point whose normal is within the surface's smoothing angle
// of N (dot strictly above its cosine); the sum is normalised.
void smoothNormals(HostObject& o, double time) {
    const MeshLayer& mesh = *o.mesh;
    std::vector<std::vector<std::uint32_t>> adjacent(mesh.points.size());
    for (std::uint32_t p = 0; p < mesh.polygons.size(); ++p)
        for (std::uint32_t v : mesh.polygons[p].vertices)
            adjacent[v].push_back(p);
    o.cornerStart.resize(mesh.polygons.size());
    for (std::uint32_t p = 0; p < mesh.polygons.size(); ++p) {
        o.cornerStart[p] = static_cast<std::uint32_t>(o.cornerNormals.size());
        const FloatVec n = o.faceNormals[p];
        const double angle = o.surfaces[p]->scalar(surface_channel::kSmoothingAngle, time);
        const float c = static_cast<float>(std::cos(angle));
        for (std::uint32_t v : mesh.polygons[p].vertices) {
            FloatVec sum = n;
            for (std::uint32_t q : adjacent[v]) {
                if (q == p) continue;
                const FloatVec nq = o.faceNormals[q];
                if (dot(n, nq) > c) sum = sum + nq;
            }
            o.cornerNormals.push_back(normalize(sum));
        }
    }
}

struct QueryContext {
    RTCIntersectContext context; // first: Embree hands this address to the filter
    const HostGeometry* geometry;
    Vec3 direction;
    QueryExclusion exclude;
};

} // namespace

struct HostGeometry::Embree {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    ~Embree() {
        if (scene) rtcReleaseScene(scene);
        if (device) rtcReleaseDevice(device);
    }
};

namespace {

// Rejects hits on the back of single-sided polygons, on polygons seen edge-on and on the
// excluded polygon or object.
void filterHit(const RTCFilterFunctionNArguments* args) {
    const auto* q = reinterpret_cast<const QueryContext*>(args->context);
    const auto* o = static_cast<const HostObject*>(args->geometryUserPtr);
    const unsigned geomID = RTCHitN_geomID(args->hit, args->N, 0);
    const unsigned primID = RTCHitN_primID(args->hit, args->N, 0);
    const std::uint32_t polygon = o->trianglePolygon[primID];
    const int object = static_cast<int>(geomID);
    if (object == q->exclude.object &&
        (q->exclude.wholeObject || static_cast<std::int64_t>(polygon) == q->exclude.polygon)) {
        args->valid[0] = 0;
        return;
    }
    const FloatVec n = o->faceNormals[polygon];
    const double denom = n.x * q->direction.x + n.y * q->direction.y + n.z * q->direction.z;
    const bool doubleSided = o->surfaces[polygon]->option(surface_channel::kSidedness, 1) == 3;
    if (denom == 0.0 || (!doubleSided && denom > 0.0)) args->valid[0] = 0;
}

// What Embree accepts of a ray (its ray.valid()): origin and direction components, as floats, of
// magnitude at most 1.844e18, and distances that are numbers. Anything else would stop the
// program at Embree's assertion, so such a ray is not traced at all: it hits nothing.
constexpr double kEmbreeLargest = 1.844e18;

bool traceable(Vec3 origin, Vec3 direction, double tnear, double tfar) {
    const auto within = [](double v) { return std::fabs(v) <= kEmbreeLargest; }; // false for NaN
    return within(origin.x) && within(origin.y) && within(origin.z) && within(direction.x) &&
           within(direction.y) && within(direction.z) && !std::isnan(tnear) && !std::isnan(tfar) &&
           tnear >= 0.0;
}

RTCRayHit makeRay(Vec3 origin, Vec3 direction, double tnear, double tfar, unsigned mask) {
    RTCRayHit rh{};
    rh.ray.org_x = static_cast<float>(origin.x);
    rh.ray.org_y = static_cast<float>(origin.y);
    rh.ray.org_z = static_cast<float>(origin.z);
    rh.ray.dir_x = static_cast<float>(direction.x);
    rh.ray.dir_y = static_cast<float>(direction.y);
    rh.ray.dir_z = static_cast<float>(direction.z);
    rh.ray.tnear = static_cast<float>(tnear);
    rh.ray.tfar = tfar >= 3e38 ? std::numeric_limits<float>::infinity() : static_cast<float>(tfar);
    rh.ray.mask = mask;
    rh.ray.flags = 0;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    return rh;
}

} // namespace

HostGeometry::HostGeometry(const Scene& scene, double time) : time_(time), embree_(new Embree) {
    // One build thread: the tree, and so every tie between coincident triangles, is the same
    // whatever the machine and the render's thread count. The build is serial frame set-up, so
    // it uses the standard binned build: the spatial-split build took two to three times as long
    // for no measurable gain in tracing.
    embree_->device = rtcNewDevice("threads=1");
    if (!embree_->device) throw std::runtime_error("Embree could not start a device");
    embree_->scene = rtcNewScene(embree_->device);
    rtcSetSceneBuildQuality(embree_->scene, RTC_BUILD_QUALITY_MEDIUM);

    for (const auto& itemPtr : scene.items(ItemType::Object)) {
        const Item& item = *itemPtr;
        if (!item.active) continue;
        std::shared_ptr<const MeshLayer> mesh = frozenMesh(item);
        if (!mesh || mesh->polygons.empty()) continue;
        HostObject o;
        o.item = &item;
        o.mesh = mesh;
        o.selfShadow = item.object.selfShadow;
        o.receiveShadow = item.object.receiveShadow;
        o.castShadow = item.object.castShadow;
        const Matrix34 world = worldMatrix(scene, item.id, time).value_or(Matrix34{});
        o.worldPoints.reserve(mesh->points.size());
        for (const MeshPoint& p : mesh->points) {
            const Vec3 w = applyPoint(world, {p.x, p.y, p.z});
            o.worldPoints.push_back(
                {static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.z)});
        }
        o.objectToWorld = world;
        for (int r = 0; r < 3; ++r)
            o.objectToWorld.m[4 * r + 3] = 0.0;
        o.worldToObject = inverseLinear(o.objectToWorld);
        for (const MeshPolygon& p : mesh->polygons) {
            const Surface* s = item.object.mesh ? item.object.mesh->surface(p.surface) : nullptr;
            o.surfaces.push_back(s ? s : &defaultSurface());
            const FloatVec n = faceNormal(o.worldPoints, p);
            o.faceNormals.push_back(n);
            o.tags.push_back(projectionTag(o.worldPoints, p, n));
        }
        smoothNormals(o, time);
        objects_.push_back(std::move(o));
    }

    for (std::size_t index = 0; index < objects_.size(); ++index) {
        HostObject& o = objects_[index];
        std::vector<unsigned> triangles;
        for (std::uint32_t p = 0; p < o.mesh->polygons.size(); ++p) {
            const auto& v = o.mesh->polygons[p].vertices;
            if (o.mesh->polygons[p].type != polygon_type::kFace &&
                o.mesh->polygons[p].type != polygon_type::kSubd &&
                o.mesh->polygons[p].type != polygon_type::kPatch)
                continue;
            for (std::size_t k = 1; k + 1 < v.size(); ++k) {
                triangles.insert(triangles.end(), {v[0], v[k], v[k + 1]});
                o.trianglePolygon.push_back(p);
            }
        }
        RTCGeometry g = rtcNewGeometry(embree_->device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vertices = static_cast<float*>(
            rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                    3 * sizeof(float), o.worldPoints.size() + 1));
        for (std::size_t i = 0; i < o.worldPoints.size(); ++i) {
            vertices[3 * i] = o.worldPoints[i].x;
            vertices[3 * i + 1] = o.worldPoints[i].y;
            vertices[3 * i + 2] = o.worldPoints[i].z;
        }
        const std::size_t count = triangles.size() / 3;
        auto* indices = static_cast<unsigned*>(
            rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                    3 * sizeof(unsigned), count));
        std::copy(triangles.begin(), triangles.end(), indices);
        rtcSetGeometryMask(g, (o.item->object.unseenByCamera ? 0u : kSeenByCamera) |
                                  (o.item->object.unseenByRays ? 0u : kSeenByRays) |
                                  (o.castShadow ? kCastsShadow : 0u));
        rtcSetGeometryUserData(g, &o);
        rtcSetGeometryIntersectFilterFunction(g, filterHit);
        rtcSetGeometryOccludedFilterFunction(g, filterHit);
        rtcCommitGeometry(g);
        rtcAttachGeometryByID(embree_->scene, g, static_cast<unsigned>(index));
        rtcReleaseGeometry(g);
        triangles_ += count;
    }
    rtcCommitScene(embree_->scene);
}

HostGeometry::~HostGeometry() = default;

int HostGeometry::objectIndex(ItemId item) const {
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].item->id == item) return static_cast<int>(i);
    return -1;
}

bool HostGeometry::nearest(Vec3 origin, Vec3 direction, double tnear, double tfar, RayKind kind,
                           const QueryExclusion& exclude, GeometryHit& hit) const {
    if (objects_.empty() || !(tfar >= tnear) || !traceable(origin, direction, tnear, tfar))
        return false;
    QueryContext q{{}, this, direction, exclude};
    rtcInitIntersectContext(&q.context);
    RTCRayHit rh = makeRay(origin, direction, tnear, tfar, maskOf(kind));
    rtcIntersect1(embree_->scene, &q.context, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return false;
    const HostObject& o = objects_[rh.hit.geomID];
    hit.distance = rh.ray.tfar;
    hit.object = static_cast<int>(rh.hit.geomID);
    hit.polygon = o.trianglePolygon[rh.hit.primID];
    const FloatVec n = o.faceNormals[hit.polygon];
    hit.frontFacing = n.x * direction.x + n.y * direction.y + n.z * direction.z < 0.0;
    return true;
}

bool HostGeometry::blocked(Vec3 origin, Vec3 direction, double tnear, double tfar,
                           const QueryExclusion& exclude) const {
    if (objects_.empty() || !(tfar > tnear) || !traceable(origin, direction, tnear, tfar))
        return false;
    QueryContext q{{}, this, direction, exclude};
    rtcInitIntersectContext(&q.context);
    RTCRayHit rh = makeRay(origin, direction, tnear, tfar, kCastsShadow);
    rtcOccluded1(embree_->scene, &q.context, &rh.ray);
    return rh.ray.tfar < 0.0f; // Embree marks an occluded ray with tfar = -inf
}

} // namespace refhost::render
