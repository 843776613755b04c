// An instancer's settings as its settings panel shows them: the labels of the main panel and of
// the rotation and scaling sub-panels, in the layouts that the entry's "Rotation" and "Scaling"
// choose ("Target Item" only for "Point At" and "Point At (Heading)"; "Minimum Size" and
// "Maximum Size" for "Random Size", "Minimum Scale" and "Maximum Scale" for "Random Scale"),
// in panel order, each with its value in the units `varnix edit --set` takes. What `varnix info`
// shows, so that every label it prints is one that `edit` finds.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "refhost/session/instancer_settings.h"
#include "refhost/session/scene_report.h"

namespace refhost {

struct PanelSetting {
    enum class Kind { Choice, Integer, Number, Three };
    std::string label; // the panel's label
    Kind kind = Kind::Choice;
    // Choice: the entry's text as the popup lists it (an item's name, "(none)" for no map).
    std::string choice;
    // Integer, Number, Three: in shown units (percent, degrees); Integer and Number use [0], Three
    // all three. Exact: typed back (shortest round-trip digits) they store the value that was read.
    std::array<double, 3> shown{};
    enum class Unit { None, Percent, Degrees } unit = Unit::None;

    // What a user types for it, as the text report shows it: "75 %", "0 deg, 90 deg, 0 deg",
    // "Point At"; numbers to six significant digits.
    std::string text() const;
};

// "Random Seed", "Emitter Type", "Preview Type".
std::vector<PanelSetting> instancerPanelSettings(const InstancerSettings& settings);
// One entry ("Object to Clone" to "Weight Map"), with item names from `report`.
std::vector<PanelSetting> entryPanelSettings(const SceneReport& report,
                                             const InstancerEntry& entry);

} // namespace refhost
