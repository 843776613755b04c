// The scene commands of the varnix tool, as calls: the tool only parses arguments.
//
// Every failure throws: FormatError (reading or writing a file: file and line or chunk) or
// SessionError (the module, an instance: file, item and plug-in); what() is the whole message.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "refhost/session/host_session.h"

namespace refhost {

// `varnix info`: loads the scene and its objects, attaches the module's instances and answers the
// scene report as text or JSON.
std::string sceneInfo(const std::filesystem::path& scene, const SessionOptions& options, bool json);

// `varnix save`: loads the scene, attaches the module's instances, lets each save its settings
// back into the scene and writes the scene to `output` through a temporary file in the target
// folder that then replaces it, so a failure leaves no half-written file (and an old file as it
// was). Object files are referenced by the paths the scene gives; answers a warning for each
// object file that the written scene will not find from its own folder.
std::vector<std::string> resaveScene(const std::filesystem::path& scene,
                                     const std::filesystem::path& output,
                                     const SessionOptions& options);

} // namespace refhost
