// The rotation and scaling sub-panels: host windows around an XPanel view whose layout the edited
// entry's rotation or scaling type fixes when the sub-panel is built.
#include "framework/callback_guard.h"
#include "framework/host/lwpanel.h"
#include "framework/host_services.h"
#include "instancer/ostrel_instance_object.h"
#include "instancer/panel_controls.h"
#include "instancer/panel_lists.h"
#include "instancer/settings_panel.h"

#include <cstddef>
#include <cstdio>

namespace varnix {

namespace {

namespace C = PanelControl;

const char* orientationChoices[] = {"Fixed", "Spinning (per frame)", nullptr};

LWXPanelControl rotationControls[] = {
    {C::MinimumRotation, "Minimum Rotation", "angle3"},
    {C::MaximumRotation, "Maximum Rotation", "angle3"},
    {C::RotationStep, "Rotation Step", "angle3"},
    {C::Orientation, "Orientation", "iPopChoice"},
    {0, nullptr, nullptr},
};
LWXPanelControl rotationTargetControls[] = {
    {C::MinimumRotation, "Minimum Rotation", "angle3"},
    {C::MaximumRotation, "Maximum Rotation", "angle3"},
    {C::RotationStep, "Rotation Step", "angle3"},
    {C::Orientation, "Orientation", "iPopChoice"},
    {C::TargetItem, "Target Item", "iPopChoice"},
    {0, nullptr, nullptr},
};
LWXPanelDataDesc rotationValues[] = {
    {C::MinimumRotation, "Minimum Rotation", "angle3"},
    {C::MaximumRotation, "Maximum Rotation", "angle3"},
    {C::RotationStep, "Rotation Step", "angle3"},
    {C::Orientation, "Orientation", "integer"},
    {C::TargetItem, "Target Item", "integer"},
    {0, nullptr, nullptr},
};

LWXPanelControl scaleControls[] = {
    {C::MinimumScale, "Minimum Scale", "percent3"},
    {C::MaximumScale, "Maximum Scale", "percent3"},
    {C::WeightMap, "Weight Map", "iPopChoice"},
    {0, nullptr, nullptr},
};
LWXPanelControl sizeControls[] = {
    {C::MinimumSize, "Minimum Size", "percent"},
    {C::MaximumSize, "Maximum Size", "percent"},
    {C::WeightMap, "Weight Map", "iPopChoice"},
    {0, nullptr, nullptr},
};
LWXPanelDataDesc scalingValues[] = {
    {C::MinimumScale, "Minimum Scale", "percent3"},
    {C::MaximumScale, "Maximum Scale", "percent3"},
    {C::WeightMap, "Weight Map", "integer"},
    {C::MinimumSize, "Minimum Size", "percent"},
    {C::MaximumSize, "Maximum Size", "percent"},
    {0, nullptr, nullptr},
};

// Percent shown for "Minimum Size" and "Maximum Size".
constexpr long sizeLimit = 100000000;

const RepresentativeSettings& editedEntry(const OstrelInstanceObject& instancer) {
    const int index = clampedEditIndex(instancer.representatives, instancer.editIndex);
    return instancer.representatives[static_cast<std::size_t>(index)];
}

bool pointsAtTarget(int rotationType) {
    return rotationType == RotationType::PointAt || rotationType == RotationType::PointAtHeading;
}

// The view of a sub-panel with its layout, values and hints; null when the host makes none.
LWXPanelID makeView(const LWXPanelFuncs& xpanels, SubPanelKind kind,
                    const RepresentativeSettings& entry) {
    if (kind == SubPanelKind::Rotation) {
        LWXPanelID view = xpanels.create(
            LWXP_VIEW, pointsAtTarget(entry.rotationType) ? rotationTargetControls : rotationControls);
        if (!view) return nullptr;
        LWXPanelHint hints[] = {
            XpSTRLIST(C::Orientation, orientationChoices),
            XpCHGNOTIFY(panelChanged),
            XpEND,
        };
        LWXPanelHint targetHints[] = {
            XpPOPFUNCS(C::TargetItem, targetChoiceCount, targetChoiceName),
            XpEND,
        };
        xpanels.describe(view, rotationValues, getPanelValue, setPanelValue);
        xpanels.hint(view, 0, hints);
        if (pointsAtTarget(entry.rotationType)) xpanels.hint(view, C::TargetItem, targetHints);
        return view;
    }
    const bool size = entry.scaleType != ScaleType::RandomScale;
    LWXPanelID view = xpanels.create(LWXP_VIEW, size ? sizeControls : scaleControls);
    if (!view) return nullptr;
    LWXPanelHint hints[] = {
        XpPOPFUNCS(C::WeightMap, mapChoiceCount, mapChoiceName),
        XpCHGNOTIFY(panelChanged),
        XpEND,
    };
    LWXPanelHint sizeHints[] = {
        XpRANGE(C::MinimumSize, -sizeLimit, sizeLimit, 1),
        XpRANGE(C::MaximumSize, -sizeLimit, sizeLimit, 1),
        XpEND,
    };
    xpanels.describe(view, scalingValues, getPanelValue, setPanelValue);
    xpanels.hint(view, 0, hints);
    if (size) xpanels.hint(view, 0, sizeHints);
    return view;
}

} // namespace

void openSubPanel(SubPanelKind kind, OstrelInstanceObject& instancer) {
    SubPanel& sub = kind == SubPanelKind::Rotation ? panelState.rotation : panelState.scaling;
    const LWPanelFuncs* panels = hostServices.panelFuncs;
    const LWXPanelFuncs* xpanels = hostServices.xpanelFuncs;
    if (!panels || !xpanels) throw PluginException("Couldn't get Panel Functions");
    if (sub.built()) {
        panels->open(sub.window, PANF_NOBUTT);
        return;
    }
    panelState.lists.rebuildScene();
    char title[64];
    std::snprintf(title, sizeof title, "Varnix %s settings",
                  kind == SubPanelKind::Rotation ? "rotation" : "scaling");
    LWPanelID window = panels->create(title);
    if (!window) throw PluginException("Couldn't create the settings panel");
    LWXPanelID view = makeView(*xpanels, kind, editedEntry(instancer));
    if (!view) {
        panels->destroy(window);
        throw PluginException("Couldn't create the settings panel");
    }
    void* instance = static_cast<LWPPlugin*>(&instancer);
    xpanels->viewInst(view, instance);
    xpanels->setData(view, 0, instance);
    LWPanControlDesc desc{};
    desc.type = LWT_XPANEL;
    desc.xpanel = view;
    if (!panels->addControl(window, LWCTL_XPANEL, &desc, "")) {
        xpanels->destroy(view);
        panels->destroy(window);
        throw PluginException("Couldn't create the settings panel");
    }
    sub.window = window;
    sub.view = view;
    panels->open(window, PANF_NOBUTT);
}

void closeSubPanel(SubPanel& sub) {
    if (!sub.built()) return;
    const SubPanel closing = sub;
    sub = {}; // forgotten first: closing may call back into the panel
    if (hostServices.panelFuncs && closing.window) hostServices.panelFuncs->close(closing.window);
    if (hostServices.xpanelFuncs) hostServices.xpanelFuncs->destroy(closing.view);
    // The window goes too: nothing else would ever free it.
    if (hostServices.panelFuncs && closing.window) hostServices.panelFuncs->destroy(closing.window);
}

void closeSubPanels() {
    closeSubPanel(panelState.rotation);
    closeSubPanel(panelState.scaling);
}

} // namespace varnix
