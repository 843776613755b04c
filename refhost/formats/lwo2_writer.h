// Writes an ObjectMesh as a LightWave LWO2 object file: everything readLwo2 understands, so that
// read, write, read gives the same mesh data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "refhost/scene/object_mesh.h"

namespace refhost {

// The file's bytes. Throws FormatError (file "<memory>") when the mesh cannot be written in the
// format: a polygon with more than 1023 vertices, a layer number outside 1..65536, a sub-chunk
// longer than 65535 bytes.
std::vector<std::uint8_t> writeLwo2(const ObjectMesh& mesh);
// Writes the file through a temporary beside it, so a failed write leaves any old file intact.
void saveLwo2(const ObjectMesh& mesh, const std::filesystem::path& path);

} // namespace refhost
