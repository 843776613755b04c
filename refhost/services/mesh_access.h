// The mesh access record (LWMeshInfo) over one layer of an object's mesh.
//
// Points and polygons are visited in file order. Point and polygon handles are index + 1 within
// the record (handles.h); handles of another record, the null handle and indices past the end
// answer null or zero. `pntBasePos` is the point's rest position in object space;
// `pntOtherPos` its world position under the item's world matrix at the host's time when the
// record was made. Vertex maps: any type and dimension; `pntVPGet` answers a point's
// per-polygon value and, where the polygon has none, the point's own value of that map.
//
// Ownership: the caller owns the record and ends it with its `destroy`. The record shares the
// layer, so it stays valid after the scene changes. Reads may run on several threads at once;
// `pntVSelect` changes the record and must not race with reads of the selected map.
#pragma once

#include <memory>

#include "framework/host/lwmeshes.h"
#include "refhost/scene/matrix34.h"
#include "refhost/scene/object_mesh.h"

namespace refhost {

// A new record over `layer` (null `layer`: null record); `world` maps object space to world.
LWMeshInfo* createMeshAccess(std::shared_ptr<const MeshLayer> layer, const Matrix34& world);

} // namespace refhost
