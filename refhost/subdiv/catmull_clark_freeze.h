// Freezing a cage's subdivision patches (SUBD and PTCH polygons) into plain faces by uniform
// Catmull-Clark refinement.
//
// Point order of the frozen layer:
//   1. the refined vertices of the patches at the final level, in the refiner's order with the
//      vertices born from faces first, then those born from edges, then those born from vertices.
//      At every level the vertices born from the previous level's vertices come last and keep
//      their parents' order, so the final block of this range descends, one to one and in cage
//      order, from the cage points that patches use;
//   2. then every cage point that no patch uses or that some other polygon (FACE, CURV, ...)
//      uses, in cage order, at its cage position.
// Polygons follow the cage's polygon order: a patch becomes the block of its refined quads (type
// FACE, the patch's surface, part, smoothing group and flags), every other polygon is kept as it
// is with its vertices renumbered.
// Refined points sit on the limit surface (each final-level vertex is projected to its limit
// position), so a frozen surface interpolates the smooth surface it stands for.
// Vertex maps: point values of maps with 1 to 4 values per point are interpolated to refined
// points, which carry a value when some cage point that shapes them has one. Weight maps (WGHT)
// count unlisted points as weight 0; other maps average the listed points only. Per-polygon
// (discontinuous) values survive on kept polygons; on refined quads they are dropped.
// Boundaries of open patch meshes follow their boundary curve (edges sharp, corners smooth).
//
// Degenerate input never stops a freeze: patches with fewer than 3 distinct points, a repeated
// point, a point index outside the layer or more than 1023 points are left out; non-manifold
// patches are refined as the refiner treats them (their non-manifold edges become creases); a cage
// the refiner refuses as a whole freezes as at level 0.
#pragma once

#include <cstddef>

#include "refhost/scene/object_mesh.h"

namespace refhost {

// Highest refinement level applied, whatever is asked.
inline constexpr int kMaxSubdivisionLevel = 10;
// The refined quads a freeze may produce: a level that would make more is lowered until it
// fits, so a large cage at a high render level cannot exhaust memory.
inline constexpr std::size_t kMaxFrozenFaces = std::size_t{1} << 21;

// The level a freeze of `cage` at `level` really uses: `level` clamped to
// [0, kMaxSubdivisionLevel], then lowered while its refined quads would exceed kMaxFrozenFaces.
int effectiveSubdivisionLevel(const MeshLayer& cage, int level);

// `cage` with its patches frozen at `level` (see the file comment for the layout). Level 0 or
// less keeps every polygon with its cage points and only turns patches into faces. A cage
// without patches comes back as an equal copy. Pure; safe to call from several threads.
MeshLayer catmullClarkFreeze(const MeshLayer& cage, int level);

} // namespace refhost
