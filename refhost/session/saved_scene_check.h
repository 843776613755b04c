// What a scene written somewhere else than it was read from may no longer find: the commands
// that write a scene (`varnix save`, `varnix edit`) keep the object paths as the scene gave them,
// so a scene written into another folder can lose its objects; they say so.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "refhost/scene/scene.h"
#include "refhost/session/host_session.h"

namespace refhost {

// One warning per object file of `scene` (each path once, in item order) that a scene written
// to `output` will not find from its own folder under `options`' content rules.
std::vector<std::string> objectsNotFoundFrom(const Scene& scene,
                                             const std::filesystem::path& output,
                                             const SessionOptions& options);

} // namespace refhost
