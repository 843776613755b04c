// One plug-in handler attached to the scene or to an item, as the scene file lists it.
#pragma once

#include <cstddef>
#include <string>

namespace refhost {

// Ownership: the scene owns the entry's text; `instance` is the module's per-instance data,
// created and destroyed by whoever loads the module's handlers (the scene never touches it).
struct PluginEntry {
    std::string className;  // "CustomObjHandler", "VolumetricHandler", "PixelFilterHandler", ...
    std::string serverName; // e.g. "Varnix"
    bool enabled = true;
    std::string savedData;    // the instance's text save-state lines as read from or written to
                              // the scene file, newline separated
    void* instance = nullptr; // filled by the loader once the handler instance exists
    std::size_t dataLine = 0; // the scene file's line of savedData's first line, for messages;
                              // 0 when the entry was not read from a file
};

} // namespace refhost
