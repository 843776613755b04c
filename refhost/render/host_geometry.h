// The host's own geometry at one time, traced with Embree: every active object item's render
// mesh (subdivision patches frozen) in world space, with what shading needs per polygon (its
// surface, face normal, smoothed corner normals, projection tag) and the object's visibility and
// shadow options.
//
// Visibility: objects "unseen by camera" are missed by camera rays, objects "unseen by rays" by
// reflection and refraction rays, and only objects that cast shadows stop shadow rays.
// Polygons of single-sided surfaces (Sidedness other than 3) are missed from behind by every
// kind of ray; a ray that grazes a polygon's plane misses it.
//
// Polygons are traced as fans of triangles, but hits report the polygon, and the shading values
// of a hit (micropolygon_fill.h) are interpolated over the whole polygon, as the module does for
// instances.
//
// Threading: built once per frame time on one thread; afterwards immutable, and queries may run
// on any number of threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "refhost/motion/vec3.h"
#include "refhost/scene/item.h"
#include "refhost/scene/matrix34.h"
#include "refhost/scene/object_mesh.h"
#include "vecmath/vec3.h"

namespace refhost {

class Scene;

namespace render {

// Single-precision points and normals of the traced meshes: the neutral Vec3f.
using FloatVec = varnix::Vec3f;

enum class RayKind { Camera, Secondary, Shadow };

// One object item as traced.
struct HostObject {
    const Item* item = nullptr;
    std::shared_ptr<const MeshLayer> mesh;  // the render mesh
    std::vector<FloatVec> worldPoints;      // the mesh's points at the build time
    Matrix34 objectToWorld, worldToObject;  // the item's 3x3 axes (no translation) and inverse
    std::vector<const Surface*> surfaces;   // per polygon; never null
    std::vector<FloatVec> faceNormals;      // per polygon, unit
    std::vector<std::uint8_t> tags;         // per polygon: projection axis 0..2, 3 non-planar
    std::vector<std::uint32_t> cornerStart; // per polygon: its first corner in cornerNormals
    std::vector<FloatVec> cornerNormals;    // smoothed, unit
    std::vector<std::uint32_t> trianglePolygon; // traced triangle -> polygon
    bool selfShadow = true, receiveShadow = true, castShadow = true;
};

struct GeometryHit {
    double distance = 0.0;   // metres along the ray's unit direction
    int object = -1;         // index into HostGeometry::objects()
    std::uint32_t polygon = 0;
    bool frontFacing = true; // the ray met the polygon's front side
};

// A hit to leave out of a query: the polygon a ray starts on, and, for shadow rays from a
// receiver that does not shadow itself, the whole receiving object.
struct QueryExclusion {
    int object = -1;              // -1: none
    std::int64_t polygon = -1;    // within `object`; -1: none
    bool wholeObject = false;     // skip every polygon of `object`
};

class HostGeometry {
public:
    // Builds the geometry of every active object item of `scene` at `time` seconds.
    HostGeometry(const Scene& scene, double time);
    ~HostGeometry();
    HostGeometry(const HostGeometry&) = delete;
    HostGeometry& operator=(const HostGeometry&) = delete;

    double time() const { return time_; }
    const std::vector<HostObject>& objects() const { return objects_; }
    // Index of the object of `item`, or -1.
    int objectIndex(ItemId item) const;
    std::size_t triangleCount() const { return triangles_; }

    // The nearest hit along the unit `direction` with tnear <= distance <= tfar that a ray of
    // `kind` sees; false when there is none.
    bool nearest(Vec3 origin, Vec3 direction, double tnear, double tfar, RayKind kind,
                 const QueryExclusion& exclude, GeometryHit& hit) const;
    // True when some shadow-casting surface lies within (tnear, tfar) along `direction`.
    bool blocked(Vec3 origin, Vec3 direction, double tnear, double tfar,
                 const QueryExclusion& exclude) const;

private:
    struct Embree;
    double time_ = 0.0;
    std::vector<HostObject> objects_;
    std::size_t triangles_ = 0;
    std::unique_ptr<Embree> embree_;
};

} // namespace render
} // namespace refhost
