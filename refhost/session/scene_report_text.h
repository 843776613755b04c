// The two forms `varnix info` prints a SceneReport in: text for people, JSON for tools.
#pragma once

#include <string>

#include "refhost/session/scene_report.h"

namespace refhost {

// Indented text. Angles in degrees, density and scale in percent, as the panel shows them; an
// instancer's values are those the module uses, followed by the settings it does not use as stored.
std::string formatSceneReportText(const SceneReport& report);

// A JSON document (two-space indent). Values in the units they are stored in: angles in radians,
// density and scale as fractions; an instancer's values are those the module uses, and a list
// "not used as stored" names the others; items named by "0xHHHHHHHH" IDs and names; choices by
// their labels.
std::string formatSceneReportJson(const SceneReport& report);

} // namespace refhost
