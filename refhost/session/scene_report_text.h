// The two forms `varnix info` prints a SceneReport in: text for people, JSON for tools.
#pragma once

#include <string>

#include "refhost/session/scene_report.h"

namespace refhost {

// Indented text. Angles in degrees, density and scale in percent, as the panel shows them.
std::string formatSceneReportText(const SceneReport& report);

// A JSON document (two-space indent). Values as stored: angles in radians, density and scale as
// fractions; items named by "0xHHHHHHHH" IDs and names; choices by their labels.
std::string formatSceneReportJson(const SceneReport& report);

} // namespace refhost
