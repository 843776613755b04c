// Reads LightWave LWO2 object files (IFF "FORM … LWO2") into an ObjectMesh.
//
// Layers (LAYR) become MeshLayers numbered from 1 (file layer 0 is layer 1, as users count them);
// points, polygons of every type (FACE, SUBD, PTCH and others kept with their type), polygon tags
// SURF, PART and SMGP, vertex maps of any type and dimension with their discontinuous values,
// envelopes and image clips (kept verbatim), and surfaces (see lwo2_surface.h) are read. Chunks the
// reader does not know are skipped.
//
// Bad input (truncation, chunk sizes that run past their parent, counts larger than the data,
// point, polygon or tag indices out of range, layer parent cycles) throws one FormatError naming
// the file, the chunk and the byte offset. The reader never reads outside `data`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "refhost/scene/object_mesh.h"

namespace refhost {

// `file` names the data in errors.
ObjectMesh readLwo2(std::span<const std::uint8_t> data, const std::string& file);
// Reads a file (a regular file of at most kMaxObjectFileBytes, file_input.h); a file that cannot
// be opened or read throws FormatError too.
ObjectMesh loadLwo2(const std::filesystem::path& path);

} // namespace refhost
