// Settings the module cannot use as stored: what stands in for each, as the distribution treats
// them, and how the host names it.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "refhost/session/setting_substitutes.h"

namespace refhost {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(SettingSubstitutes, NonFiniteValuesAreReplacedAsTheDistributionReplacesThem) {
    InstancerSettings stored;
    stored.entries.resize(3);
    stored.entries[0].density = kNaN;
    stored.entries[0].scaleMin = {kInf, 0.5, kNaN};
    stored.entries[1].density = -0.25;
    stored.entries[1].rotationMax = {-kInf, 1.0, 0.0};
    stored.entries[1].rotationStep = {kNaN, 0.0, 0.0};
    stored.entries[2].density = 0.5; // nothing to replace

    std::vector<std::string> described;
    for (const SettingSubstitute& s : settingSubstitutes(stored))
        described.push_back(s.describe());
    EXPECT_EQ(described,
              (std::vector<std::string>{
                  "object to clone 1: Density is nan %; 0 % is used instead",
                  "object to clone 1: Minimum Scale is inf %, 50 %, nan %; 100 %, 50 %, 100 % is "
                  "used instead",
                  "object to clone 2: Density is -25 %; 0 % is used instead",
                  "object to clone 2: Maximum Rotation is -inf deg, 57.2958 deg, 0 deg; 0 deg, "
                  "57.2958 deg, 0 deg is used instead",
                  "object to clone 2: Rotation Step is nan deg, 0 deg, 0 deg; 0 deg, 0 deg, 0 deg "
                  "is used instead",
              }));

    const InstancerSettings used = settingsInUse(stored);
    EXPECT_EQ(used.entries[0].density, 0.0);
    EXPECT_EQ(used.entries[0].scaleMin, (Triple{1.0, 0.5, 1.0}));
    EXPECT_EQ(used.entries[1].density, 0.0);
    EXPECT_EQ(used.entries[1].rotationMax, (Triple{0.0, 1.0, 0.0}));
    EXPECT_EQ(used.entries[2], stored.entries[2]);
    EXPECT_TRUE(settingSubstitutes(used).empty());
}

} // namespace
} // namespace refhost
