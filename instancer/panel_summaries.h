// The read-only summary lines of the settings panel: three for the rotation and three for the
// scaling of the edited entry, as plain text (the degree sign is the Latin-1 byte 0xB0). Numbers
// are written with a point whatever the process's locale.
#pragma once

#include "settings/representative_settings.h"

#include <array>
#include <string>

namespace varnix {

using SummaryLines = std::array<std::string, 3>;

// "min H° P° B°" and "max H° P° B°" in degrees with one decimal; then, for the Point At types,
// "target: NAME" or "(per frame) target: NAME" (spinning), else "" or "(per frame)".
// `targetName`: the name the target list shows for the entry's target.
SummaryLines rotationSummary(const RepresentativeSettings& entry, const std::string& targetName);

// "min X% Y% Z%" (Random Scale) or "min X%" (Random Size, x only), "max ..." likewise, then
// "map: NAME" when the entry has a weight map, else "".
SummaryLines scalingSummary(const RepresentativeSettings& entry);

} // namespace varnix
