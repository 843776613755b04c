// "LW Object Info 4" and "LW Object Info 5" over the current host's scene: one table serves both
// names (the version 5 record starts with the version 4 functions).
//
// `meshInfo(item, 0)` is the object's own layer; `meshInfo(item, 1)` the mesh it renders with
// (subdivision patches frozen at its render level); both give world positions through
// `pntOtherPos` at the host's current time (mesh_access.h). Nulls, non-objects and unknown items
// answer a null mesh, zero counts and no flags. Counts are the object's own (unfrozen) layer.
//
// Threading: reads only; safe on render threads while the scene and host stay unchanged.
#pragma once

#include "framework/host/lwrender.h"

namespace refhost {

const LWObjectInfo5* objectInfoTable();

} // namespace refhost
