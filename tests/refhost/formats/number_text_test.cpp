// Numbers in text outputs are spelled as in the C locale whatever locale the process runs under.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "refhost/formats/number_text.h"
#include "tests/support/comma_locale.h"

namespace refhost {
namespace {

struct Spelling {
    double value;
    int digits;
    bool fixed;
    const char* text;
};

constexpr Spelling kSpellings[] = {
    {0.5, 6, false, "0.5"},          {-2.374871, 6, false, "-2.37487"},
    {1234567.0, 6, false, "1.23457e+06"}, {0.1f, 9, false, "0.100000001"},
    {1.0, 17, false, "1"},           {1234.5, 2, true, "1234.50"},
    {-0.004, 2, true, "-0.00"},      {std::numeric_limits<double>::infinity(), 6, false, "inf"},
    {-std::numeric_limits<double>::infinity(), 2, true, "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), 6, false, "nan"},
};

void expectSpellings() {
    for (const Spelling& s : kSpellings) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(s.fixed ? formatFixed(s.value, s.digits) : formatSignificant(s.value, s.digits),
                  s.text);
    }
}

TEST(NumberText, SpellsAsPrintfInTheCLocale) {
    expectSpellings();
}

TEST(NumberText, IgnoresACommaLocale) {
    test::CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.reason();
    expectSpellings();
}

} // namespace
} // namespace refhost
