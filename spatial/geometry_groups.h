// The three geometry groups (opaque, refractive, see-through) that polygons are sorted into by how
// their surface lets light through, and the ObjectQuery built over each.
#pragma once

#include "framework/host/lwtypes.h"
#include "spatial/hit_filters.h"
#include "spatial/object_query.h"

#include <array>
#include <functional>
#include <memory>

namespace varnix {

struct ObjectGeometry;

enum class GeometryGroup { Opaque = 0, Refractive = 1, SeeThrough = 2 };
inline constexpr int geometryGroupCount = 3;

// A surface's channels that decide its group, at the current time.
struct SurfaceTransmission {
    bool transparencyTextured = false;
    double transparency = 0.0;
    double refractionBlurring = 0.0;
    int refractionOptions = 0; // "RefractionOptions" bits
    bool iorTextured = false;
    double ior = 1.0;
};

// Opaque: untextured and transparency exactly 0. See-through: no refraction blurring, ray-traced
// refraction option (bit 1) set, and either ray-traced refraction off in the scene or an
// untextured IOR of exactly 1. Refractive otherwise.
GeometryGroup classifySurface(const SurfaceTransmission& surface, bool raytracedRefraction);

// The surface's channels through the host's surface functions at `time` (envelope when the
// channel has one, else the constant). A null surface, or a host without surface functions,
// reads as opaque.
SurfaceTransmission readSurfaceTransmission(LWSurfaceID surface, LWTime time);

// The group of a polygon's surface, by the host's surfaces, time and render options.
GeometryGroup hostSurfaceGroup(LWSurfaceID surface);

// One query per group (opaque, refractive, see-through); null for an empty group.
using GroupQueries = std::array<std::unique_ptr<ObjectQuery>, geometryGroupCount>;

// Sorts `geometry`'s polygons by `groupOf(surface)` (asked once per distinct surface), encodes
// them in polygon order and builds one ObjectQuery with its PolygonTree per non-empty group.
// `geometry` and `host` must outlive the queries. Throws PluginException "ObjectCompactPolygon:
// Address not multiple of 4!" for a misplaced record.
GroupQueries buildGroupQueries(const ObjectGeometry& geometry,
                               const std::function<GeometryGroup(LWSurfaceID)>& groupOf,
                               const ObjectHostInfo& host);

} // namespace varnix
