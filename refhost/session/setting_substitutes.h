// Instancer settings the module cannot use as a scene stores them, and what it uses instead: its
// distribution counts a NaN or infinite angle or rotation step as 0, a NaN or infinite scale bound
// as 1 (100 %), and a NaN, infinite or negative density as 0. The host shows the values in use and
// warns once per such setting when a scene is loaded, so that no shown value is one that is not
// used.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "refhost/session/instancer_settings.h"

namespace refhost {

struct SettingSubstitute {
    std::size_t entry = 0; // index into InstancerSettings::entries
    std::string setting;   // the panel's label: "Minimum Scale"
    std::string stored;    // as the panel spells it: "nan %, 100 %, inf %"
    std::string used;      // "100 %, 100 %, 100 %"

    // "object to clone 1: Minimum Scale is nan %, 100 %, inf %; 100 %, 100 %, 100 % is used
    // instead"
    std::string describe() const;
};

// Every setting with a substitute, in entry order and the panel's order within an entry.
std::vector<SettingSubstitute> settingSubstitutes(const InstancerSettings& stored);
// The settings with every substitute in place: the values the module uses.
InstancerSettings settingsInUse(const InstancerSettings& stored);

} // namespace refhost
