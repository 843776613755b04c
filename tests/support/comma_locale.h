// A locale that spells numbers with a decimal comma and groups digits with points, as many
// European locales do, for checking that number writers ignore the locale. It is made for the
// test from a five-line definition (localedef), so no locale package is needed; where localedef
// is missing the test is skipped, not failed.
//
//   CommaLocale comma;
//   if (!comma.active()) GTEST_SKIP() << comma.reason();
//   ... the process's C and C++ locales spell 1.5 as "1,5" until `comma` goes ...
#pragma once

#include <string>

namespace refhost::test {

class CommaLocale {
public:
    // Makes the locale (once per process) and sets the C and the global C++ locale to it.
    CommaLocale();
    // Sets both back to the classic "C" locale.
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return reason_.empty(); }
    const std::string& reason() const { return reason_; } // why it is not active

private:
    std::string reason_;
};

} // namespace refhost::test
