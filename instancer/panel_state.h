// The settings panel's module-wide state: the live main panel and sub-panels, the popup lists and
// the summary texts. Only one instancer panel is live at a time. Interface thread only, unlocked.
#pragma once

#include "framework/host/lwtypes.h"
#include "instancer/panel_lists.h"

#include <array>

namespace varnix {

class OstrelInstanceObject;

// A sub-panel: a host window holding one XPanel view. Both null while it is not built.
struct SubPanel {
    LWPanelID window = nullptr;
    LWXPanelID view = nullptr;
    bool built() const { return view != nullptr; }
};

// Capacity of each summary text, terminating byte included; longer lines are cut.
inline constexpr std::size_t summaryCapacity = 1024;
using SummaryBuffer = std::array<char, summaryCapacity>;

struct PanelState {
    LWXPanelID mainPanel = nullptr;
    SubPanel rotation;
    SubPanel scaling;
    PanelLists lists;
    std::array<SummaryBuffer, 3> rotationLines{};
    std::array<SummaryBuffer, 3> scalingLines{};
    // What the popups of the edited entry show, as positions in their lists; the getter answers
    // pointers to these.
    int objectPosition = 0;
    int targetPosition = 0;
    int densityMapPosition = 0;
    int scaleMapPosition = 0;
};

extern PanelState panelState;

// The instancer behind a panel's data or a getter's instance pointer (an LWInstance); null for
// null.
OstrelInstanceObject* instancerOf(void* instance);

} // namespace varnix
