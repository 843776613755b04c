// The two filters every candidate hit passes: the self-hit rule and the shadow rule.
#pragma once

#include "framework/host/lwtypes.h"
#include "spatial/instance_path.h"

namespace varnix {

// The host's object shadow options (LWObjectInfo shadowOpts bits).
inline constexpr int shadowOptionSelf = 1;    // the object shadows itself
inline constexpr int shadowOptionCast = 2;    // the object casts shadows on others
inline constexpr int shadowOptionReceive = 4; // the object receives shadows of others

// What the queries ask the host about an object item (LWObjectInfo shadowOpts, excluded and
// clipMap). Implemented over the host's object info service by the renderer; read-only and called
// concurrently from render threads.
class ObjectHostInfo {
public:
    virtual ~ObjectHostInfo() = default;
    // shadowOption* bits of the object.
    virtual int shadowOptions(LWItemID object) const = 0;
    // The object is excluded from the light's illumination (so casts no shadow from it).
    virtual bool excluded(LWItemID object, LWItemID light) const = 0;
    // The object's clip-map texture, or null.
    virtual LWTextureID clipMap(LWItemID object) const = 0;
};

// True when the candidate path `candidate` is the surface the ray leaves (`source`): the same ids
// in the same order, both with a polygon, and the polygon with fewer corners (the source's on a
// tie) shares each of its first (up to) three corner points with the other polygon. A ray never
// hits the polygon it leaves, in the same instance.
bool selfHit(const InstancePath& source, const InstancePath& candidate);

// True when a shadow ray leaving `source` towards `light` (may be null) is blocked by a hit on
// `candidate`, given the objects' shadow options: exclusion from the light and self hits never
// block; a ray from no object (path object -1) is blocked by casting objects; a ray from an
// unrecorded object (0) by self-shadowing or casting ones; a ray from object O needs O to
// self-shadow or receive, is blocked within its own object and instance only when O self-shadows,
// and elsewhere when O receives and the other casts (an unrecorded candidate object always blocks).
bool shadowAccept(const InstancePath& source, const InstancePath& candidate, LWItemID light,
                  const ObjectHostInfo& host);

} // namespace varnix
