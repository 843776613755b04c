/*
 * Makes a small locale on disk with localedef and switches the process to it for as long as a
 * CommaLocale lives. The first constructor call compiles it through a function-local static that
 * later calls share. The constructor then points LOCPATH at the scratch folder, sets the C locale,
 * then the global C++ locale, and last prints a number to see the comma. A step that fails leaves
 * a reason, which turns active() false.
 */
#include "tests/support/comma_locale.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <stdexcept>
#include <system_error>

namespace refhost::test {

namespace {

constexpr const char* kName = "varnix_comma";

// The compiled locale in a scratch folder, removed when the test program ends.
struct CompiledLocale {
    std::filesystem::path folder; // empty when localedef failed

    CompiledLocale() {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          ("varnix_locale_" + std::to_string(::getpid()));
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folder.
        std::filesystem::create_directories(dir);
        // The stream is a temporary, so the file is closed before localedef reads it.
        std::ofstream(dir / "comma.def") << "LC_NUMERIC\n"
                                            "decimal_point \",\"\n"
                                            "thousands_sep \".\"\n"
                                            "grouping 3;3\n"
                                            "END LC_NUMERIC\n";
        // With -c localedef writes its output in spite of warnings; the quotes keep a path with
        // spaces in one piece.
        const std::string command = "localedef -c -i '" + (dir / "comma.def").string() + "' '" +
                                    (dir / kName).string() + "' >/dev/null 2>&1";
        // localedef warns about the categories left out; whether the locale exists decides.
        const int status = std::system(command.c_str());
        (void)status;
        folder = dir;
    }
    ~CompiledLocale() {
        std::error_code ignored;
        // The error_code form reports a failed removal instead of throwing out of the destructor.
        std::filesystem::remove_all(folder, ignored);
    }
    bool made() const { return std::filesystem::exists(folder / kName / "LC_NUMERIC"); }
};

const CompiledLocale& compiledLocale() {
    static const CompiledLocale compiled;
    return compiled;
}

} // namespace

CommaLocale::CommaLocale() {
    const CompiledLocale& compiled = compiledLocale();
    if (!compiled.made()) {
        reason_ = "localedef could not make a test locale";
        return;
    }
    ::setenv("LOCPATH", compiled.folder.c_str(), 1);
    if (!std::setlocale(LC_ALL, kName)) {
        reason_ = "the test locale cannot be set";
        return;
    }
    try {
        // Looking the name up again throws when the C++ library does not accept it, even though
        // setlocale did.
        std::locale::global(std::locale(kName));
    } catch (const std::runtime_error&) {
        // The C locale was already switched above, so it is put back before giving up.
        std::setlocale(LC_ALL, "C");
        reason_ = "the test locale cannot be set for C++ streams";
        return;
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    if (std::string(probe) != "1,5") reason_ = "the test locale does not write a decimal comma";
}

CommaLocale::~CommaLocale() {
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
}

} // namespace refhost::test
