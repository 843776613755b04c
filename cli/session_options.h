// The session options the tool's commands run the module with. Only for the `varnix` program
// itself, which knows where the built module is (VARNIX_DEFAULT_MODULE).
#pragma once

#include <cstdio>
#include <string>

#include "refhost/session/host_session.h"
#include "refhost/session/module_path.h"

namespace cli {

// The session options of a command that runs the module: the module from `--module` (else the
// built one), its messages echoed to standard error as the host would show them, and the
// `--content` folder.
inline refhost::SessionOptions sessionOptions(const std::string& modulePath,
                                              const std::string& contentFolder) {
    refhost::SessionOptions options;
    options.modulePath = refhost::resolveModulePath(modulePath, VARNIX_DEFAULT_MODULE);
    options.messageEcho = stderr;
    options.contentDirectory = contentFolder;
    return options;
}

} // namespace cli
