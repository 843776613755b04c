// "Scene Objects 4" over the current host's scene: the scene's objects as files and the vertex
// maps of all of them.
//
// Objects are the distinct meshes the scene's object items show, indexed 0 .. numObjects - 1 in
// the load order of the first item showing each; that item gives the file name and user name.
// Counts of points, polygons and surfaces cover every layer of the file. Layers are addressed by
// their layer number in the file (as ObjectProperties::layer counts them). Vertex maps: every map
// of every layer of every object, each (type, name) once, in order of first appearance; names of
// maps of one type for numVMaps/vmapName/vmapDim, all types for vmapType. Indices out of range
// answer null or zero; `layerMesh` answers a mesh record in object space, owned by the caller.
#pragma once

#include "framework/host/lwglobsrv.h"

namespace refhost {

const LWSceneObjects* sceneObjectsTable();

} // namespace refhost
