#include "refhost/core/host_mode.h"

namespace refhost {

std::uint32_t systemIdWord(HostMode mode) {
    switch (mode) {
    case HostMode::Layout:
        return 0x00000000u;
    case HostMode::Modeler:
        return 0x10000000u;
    case HostMode::RenderNode:
        return 0x20000000u;
    }
    return 0;
}

std::uint32_t productInfoWord() {
    const std::uint32_t product = 1, major = 9, minor = 6, build = 1;
    return product | (build << 4) | (minor << 16) | (major << 20);
}

std::uint32_t localeInfoWord() {
    return 0x0409u;
}

const char* hostModeName(HostMode mode) {
    switch (mode) {
    case HostMode::Layout:
        return "Layout";
    case HostMode::Modeler:
        return "Modeler";
    case HostMode::RenderNode:
        return "RenderNode";
    }
    return "Unknown";
}

} // namespace refhost
