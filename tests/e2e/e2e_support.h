// Shared by the end-to-end suites: where the built module, the tool and the test scenes are, a
// scratch folder per test, running the tool, and the host's own encoding of instancer settings.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "refhost/scene/object_mesh.h"

#include "refhost/session/host_session.h"
#include "refhost/session/instancer_settings.h"

namespace refhost::e2e {

inline const std::filesystem::path kModule = VARNIX_MODULE_PATH;
inline const std::filesystem::path kTool = VARNIX_TOOL_PATH;
inline const std::filesystem::path kTestData = VARNIX_TEST_DATA;
inline const std::filesystem::path kExamples = VARNIX_EXAMPLES;

// Session options that load the built module and keep messages (no echo).
SessionOptions moduleOptions(HostMode mode = HostMode::Layout);

// A fresh empty folder under the system's temporary folder, removed when this object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct ToolRun {
    int exitCode = -1;
    std::string out; // standard output
    std::string err; // standard error
};

// Runs `program` (looked up on the PATH) with `arguments` (each quoted for the shell) and waits
// for it.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments);
// Runs the built varnix tool with `arguments` and waits for it.
ToolRun runTool(const std::vector<std::string>& arguments);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& text);

// The text of an instancer's "PLUG" block as the module writes it (chunks "EMIT", "EMOB" in
// version 1604, "PREV", "SEED"), written through the host's text save state.
std::string instancerText(const InstancerSettings& settings);

// A scene in `folder`: `objects` written there as LWO2 files and loaded in order (IDs 0x10000000
// on), then the LWSC statements `items`, and one Varnix instancer with `settings` on item
// `instancer`. Returns the scene file "s.lws".
std::filesystem::path writeInstancerScene(const ScratchFolder& folder,
                                          const std::vector<std::pair<std::string, ObjectMesh>>& objects,
                                          const std::string& items, ItemId instancer,
                                          const InstancerSettings& settings);

} // namespace refhost::e2e
