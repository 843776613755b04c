// Writes a Scene as a LightWave scene file (LWSC version 5): every value readLws understands, so
// that read, write, read gives the same scene. Objects are referenced by ObjectProperties::filePath
// (the object files themselves are written separately, e.g. with saveLwo2).
#pragma once

#include <filesystem>
#include <string>

#include "refhost/scene/scene.h"

namespace refhost {

// The scene's text. Throws FormatError when an object item has a mesh but no file path, or a
// plug-in's data holds an `EndPlugin` line (it would end the block early).
std::string writeLws(const Scene& scene);
// Writes through a temporary beside `path`, so a failed write leaves any old file intact.
void saveLws(const Scene& scene, const std::filesystem::path& path);

} // namespace refhost
