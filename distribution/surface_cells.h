// The surface emitter's instances as pure maths: every polygon is tiled by one patch per corner,
// every patch by a regular grid of cells, and every cell holds exactly one instance, standing at
// the cell's centre. Nothing here is stored per instance: the renderer refines cells along each
// ray (spatial/surface_query.h) and the tools enumerate them (forEachSurfaceInstance), both with
// the functions below, so both see bit-identical instances. No host header.
#pragma once

#include "distribution/instance_node.h"
#include "vecmath/matrix34.h"

#include <array>
#include <cstdint>

namespace varnix {

// Cells per patch side: a polygon with n corners carries n patches of this many squared cells,
// so 64·n instances however large it is.
inline constexpr int surfaceCellsPerSide = 8;
inline constexpr int surfaceCellsPerPatch = surfaceCellsPerSide * surfaceCellsPerSide;
// Depth of the cell refinement from the whole patch to a leaf: every split halves the cell
// count per side.
inline constexpr int surfaceCellSplitDepth = 3;
static_assert(1 << surfaceCellSplitDepth == surfaceCellsPerSide,
              "the refinement halves the cells per side down to one");

// Patch i of a polygon with corners V(0) .. V(n-1): the quadrilateral between the polygon's
// centre Z, the middle M(i-1) of edge i-1 → i, the corner V(i) and the middle M(i) of edge
// i → i+1 (indices modulo n). Its points are
//   P(u, v) = lerp(lerp(Z, M(i-1), u), lerp(M(i), V(i), u), v),  u, v in [0, 1],
// so u runs from Z towards M(i-1) and v from Z towards M(i). The n patches meet at the centre
// and tile the polygon. World space, single precision.
struct SurfacePatch {
    Vec3f centre;      // Z: the mean of the corners
    Vec3f previousMid; // M(i-1)
    Vec3f nextMid;     // M(i)
    Vec3f corner;      // V(i)
};

// Z: the mean of `corners[0 .. n)` (n >= 1).
Vec3f polygonCentre(const Vec3f* corners, int n);
// Patch `i` (0 <= i < n) of the polygon with `corners[0 .. n)` and centre `centre`.
SurfacePatch surfacePatch(const Vec3f* corners, int n, int i, Vec3f centre);
// P(u, v) of the patch.
Vec3f patchPoint(const SurfacePatch& patch, float u, float v);

// A rectangle [uMin, uMax] x [vMin, vMax] of a patch's parameter square, with the order in which
// its quarters are visited (ascending: from low to high parameter values).
struct SurfaceCell {
    float uMin = 0.0f, uMax = 1.0f, vMin = 0.0f, vMax = 1.0f;
    bool uAscending = true;
    bool vAscending = true;
};

// The whole patch, visited in the given order.
inline SurfaceCell wholePatchCell(bool uAscending, bool vAscending) {
    return SurfaceCell{0.0f, 1.0f, 0.0f, 1.0f, uAscending, vAscending};
}

// A cell with no area (uMin = uMax or vMin = vMax) holds no instance and is dropped.
bool cellIsEmpty(const SurfaceCell& cell);
// A cell at most one grid step wide in both directions: it holds exactly one instance.
bool cellIsLeaf(const SurfaceCell& cell);
// The four quarters of a cell that is not a leaf, split at the grid line nearest its middle, in
// the order a last-in first-out stack takes them: after pushing quarters[0] .. quarters[3], the
// quarter nearest the ascending sides is popped first. With both directions ascending the pops
// visit (low u, low v), (high u, low v), (low u, high v), (high u, high v). Each quarter keeps
// the cell's two directions. A quarter may be empty (when one direction is already one step).
void splitCell(const SurfaceCell& cell, SurfaceCell quarters[4]);

// The bounds of the cell's four corner points P(uMin, vMin) .. P(uMax, vMax), which contain every
// point of the cell (each is a convex combination of them).
void cellCornerBounds(const SurfacePatch& patch, const SurfaceCell& cell, float lo[3], float hi[3]);
// The cell's instance position: P at the middle of the cell.
Vec3f cellCentre(const SurfacePatch& patch, const SurfaceCell& cell);

// The random value of the instance of leaf `cell` of patch `patchIndex` of the polygon whose host
// handle, read as an unsigned 32-bit number, is `polygonKey`: a byte hash of the floats
// uMin + uMax, vMin + vMax and patchIndex·726361 + polygonKey·1471. One of the 256 values k/256.
double surfaceCellRandom(int patchIndex, std::uint32_t polygonKey, const SurfaceCell& cell);

// The low 32 bits of a polygon handle, as the random value reads it.
std::uint32_t surfacePolygonKey(const void* polygon);

// The instance of a leaf cell at `position`: toWorld the translation to it (no rotation, no
// scale), toLocal its inverse, and the random value.
InstanceNode surfaceInstanceNode(Vec3f position, double random);

// The leaf cells of a patch, in rows: v ascending, and within a row u ascending (cell k covers
// u in [(k mod 8)/8, (k mod 8 + 1)/8] and v in [(k div 8)/8, (k div 8 + 1)/8]). Made by the same
// splits as the renderer's refinement, so every bound is bit-identical to the renderer's.
const std::array<SurfaceCell, surfaceCellsPerPatch>& surfaceLeafCells();

} // namespace varnix
