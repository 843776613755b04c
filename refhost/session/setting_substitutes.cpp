#include "refhost/session/setting_substitutes.h"

#include <cmath>

#include "refhost/session/setting_text.h"

namespace refhost {

namespace {

// The fields with a rule, in the panel's order: where each is, how it is spelled and what stands
// in for a value the module cannot use.
struct TripleRule {
    const char* label;
    Triple InstancerEntry::*field;
    double fallback;
    std::string (*spell)(double);
};

constexpr TripleRule kTripleRules[] = {
    {"Minimum Rotation", &InstancerEntry::rotationMin, 0.0, degreesText},
    {"Maximum Rotation", &InstancerEntry::rotationMax, 0.0, degreesText},
    {"Rotation Step", &InstancerEntry::rotationStep, 0.0, degreesText},
    {"Minimum Scale", &InstancerEntry::scaleMin, 1.0, percentText},
    {"Maximum Scale", &InstancerEntry::scaleMax, 1.0, percentText},
};

double densityInUse(double density) {
    return std::isfinite(density) && density > 0.0 ? density : 0.0;
}

// Applies every rule to `entry`, telling `found` of each setting it changes.
template <class Found> void substitute(InstancerEntry& entry, Found&& found) {
    if (const double used = densityInUse(entry.density); used != entry.density) {
        found("Density", percentText(entry.density), percentText(used));
        entry.density = used;
    }
    for (const TripleRule& rule : kTripleRules) {
        Triple& values = entry.*rule.field;
        Triple used = values;
        for (double& v : used)
            if (!std::isfinite(v)) v = rule.fallback;
        if (used == values) continue; // all finite: nothing to stand in for
        found(rule.label, tripleText(values, rule.spell), tripleText(used, rule.spell));
        values = used;
    }
}

} // namespace

std::string SettingSubstitute::describe() const {
    return "object to clone " + std::to_string(entry + 1) + ": " + setting + " is " + stored +
           "; " + used + " is used instead";
}

std::vector<SettingSubstitute> settingSubstitutes(const InstancerSettings& stored) {
    std::vector<SettingSubstitute> found;
    for (std::size_t i = 0; i < stored.entries.size(); ++i) {
        InstancerEntry entry = stored.entries[i];
        substitute(entry, [&](const char* label, std::string was, std::string now) {
            found.push_back({i, label, std::move(was), std::move(now)});
        });
    }
    return found;
}

InstancerSettings settingsInUse(const InstancerSettings& stored) {
    InstancerSettings used = stored;
    for (InstancerEntry& entry : used.entries)
        substitute(entry, [](const char*, const std::string&, const std::string&) {});
    return used;
}

} // namespace refhost
