#include "refhost/services/service_catalog.h"

#include <algorithm>

namespace refhost {

std::span<const std::string_view> withheldInMode(HostMode mode) {
    switch (mode) {
    case HostMode::Layout:
        return {};
    case HostMode::Modeler:
        return kModelerWithheld;
    case HostMode::RenderNode:
        return kRenderNodeWithheld;
    }
    return {};
}

bool modeWithholds(HostMode mode, std::string_view name) {
    auto list = withheldInMode(mode);
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace refhost
