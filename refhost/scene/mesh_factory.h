// Small meshes for tests and examples. Polygons wind as the host's faces do: the face normal
// (P[last] - P[1]) x (P[0] - P[1]) points out of the visible side.
#pragma once

#include <string>

#include "refhost/scene/object_mesh.h"

namespace refhost {

// A cube of edge `size` centred on the origin: 8 points, 6 outward-facing quads, one layer (1)
// and one surface named `surface`.
ObjectMesh unitCube(double size = 1.0, const std::string& surface = "Default");

// A grid in the XZ plane at y = 0, centred on the origin: `columns` x `rows` points (x fastest,
// then z), spacing `spacing`, and (columns-1) x (rows-1) quads facing +Y. Fewer than 2 points
// along an axis gives points and no polygons; a count below 1 gives an empty layer.
ObjectMesh gridMesh(int columns, int rows, double spacing = 1.0,
                    const std::string& surface = "Default");

} // namespace refhost
