// The shading point of a host hit: the micro-polygon record that surfaces, textures and shaders
// are evaluated at, filled with the same interpolation the module uses for instance hits, so that
// a host object and an instance of it shade alike.
#pragma once

#include "framework/host/lwtxtr.h"
#include "refhost/motion/vec3.h"
#include "refhost/render/host_geometry.h"

namespace refhost::render {

// Fills `mp` for `hit` on the ray (origin, unit direction):
//  - wPos = origin + direction * distance; gNorm = the polygon's face normal.
//  - A scan line through the hit along the polygon's projection axes (tag 3 uses those of tag 0)
//    finds the nearest edge crossing on each side; the hit lies at w between them, each at its
//    s along its edge. oPos (rest positions) and the smoothed wNorm are interpolated the same
//    way (wNorm = gNorm when the surface's smoothing angle is 0); verts and weights name the two
//    edges' end points with weights ((1-sneg)(1-w), sneg(1-w), (1-spos)w, spos w).
//  - Back-facing hits get both normals negated, so they face the viewer.
//  - cosine = -(wNorm . direction); spotSize = `spotSize` / ((cosine + 1) / 2).
// Point and polygon handles are index + 1 within the object's render mesh; objID is the item.
// Ray functions are left null.
void fillMicropolygon(const HostGeometry& geometry, const GeometryHit& hit, Vec3 origin,
                      Vec3 direction, double spotSize, LWMicropol& mp);

} // namespace refhost::render
