// The main panel: its activation, controls, hints, notifications and buttons.
#include "instancer/settings_panel.h"

#include "framework/callback_guard.h"
#include "framework/host/lwhandler.h"
#include "framework/host/lwmodule.h"
#include "framework/host_services.h"
#include "instancer/ostrel_instance_object.h"
#include "instancer/panel_controls.h"
#include "instancer/panel_lists.h"

namespace varnix {

namespace {

namespace C = PanelControl;

// The About message.
constexpr const char* aboutText = "Varnix v1.7.1";

// Popup entries of the fixed value lists, null-terminated for the host. "Emitter Type" offers
// the surface emitter too: an instancer that uses it (from a stored scene) must show its choice.
const char* emitterChoices[] = {"Points", "Polygons", "Surface", nullptr};
const char* previewChoices[] = {"None", "Axes", "Bounding Box", nullptr};
const char* applyChoices[] = {"After Base Transform", "Before Base Transform",
                              "Replace Base Transform", nullptr};
const char* rotationChoices[] = {"Random",          "Particle Direction", "Point At",
                                 "Point At (Heading)", "Point Downhill", "Point at Shortest",
                                 "Parking Lot",     nullptr};
const char* scalingChoices[] = {"Random Scale", "Random Size", nullptr};

LWXPanelControl mainControls[] = {
    {C::RandomSeed, "Random Seed", "integer"},
    {C::EmitterType, "Emitter Type", "iPopChoice"},
    {C::PreviewType, "Preview Type", "iPopChoice"},
    {C::AddObject, "Add Object", "vButton"},
    {C::RemoveObject, "Remove Object", "vButton"},
    {C::EditObject, "Edit Object", "iPopChoice"},
    {C::ObjectToClone, "Object to Clone", "iPopChoice"},
    {C::Density, "Density", "percent"},
    {C::DensityMap, "Density Map", "iPopChoice"},
    {C::ApplyTransform, "Apply Transform", "iPopChoice"},
    {C::Rotation, "Rotation", "iPopChoice"},
    {C::RotationLine1, "", "sInfo"},
    {C::RotationLine2, "", "sInfo"},
    {C::RotationLine3, "", "sInfo"},
    {C::EditRotation, "Edit Rotation Settings", "vButton"},
    {C::Scaling, "Scaling", "iPopChoice"},
    {C::ScalingLine1, "", "sInfo"},
    {C::ScalingLine2, "", "sInfo"},
    {C::ScalingLine3, "", "sInfo"},
    {C::EditScaling, "Edit Scaling Settings", "vButton"},
    {C::JustCastShadows, "Just Cast Shadows", "iBoolean"},
    {C::AboutVarnix, "About Varnix", "vButton"},
    {0, nullptr, nullptr},
};

LWXPanelDataDesc mainValues[] = {
    {C::RandomSeed, "Random Seed", "integer"},
    {C::EmitterType, "Emitter Type", "integer"},
    {C::PreviewType, "Preview Type", "integer"},
    {C::EditObject, "Edit Object", "integer"},
    {C::ObjectToClone, "Object to Clone", "integer"},
    {C::Density, "Density", "percent"},
    {C::DensityMap, "Density Map", "integer"},
    {C::ApplyTransform, "Apply Transform", "integer"},
    {C::Rotation, "Rotation", "integer"},
    {C::RotationLine1, "", "string"},
    {C::RotationLine2, "", "string"},
    {C::RotationLine3, "", "string"},
    {C::Scaling, "Scaling", "integer"},
    {C::ScalingLine1, "", "string"},
    {C::ScalingLine2, "", "string"},
    {C::ScalingLine3, "", "string"},
    {C::JustCastShadows, "Just Cast Shadows", "integer"},
    {0, nullptr, nullptr},
};

void mainPanelDestroyed(void* /*panelData*/) {
    guardCallback([] {
        panelState.mainPanel = nullptr;
        closeSubPanels();
    });
}

const LWXPanelFuncs& xpanelService() {
    if (!hostServices.xpanelFuncs) throw PluginException("Couldn't get XPanel Functions");
    return *hostServices.xpanelFuncs;
}

bool buttonChangesList(int cid) {
    return cid == static_cast<int>(C::AddObject) || cid == static_cast<int>(C::RemoveObject);
}

} // namespace

void requestInstanceUpdate(void* instancer) {
    if (hostServices.instUpdate && instancer) hostServices.instUpdate(LWCUSTOMOBJ_HCLASS, instancer);
}

LWXPanelID buildMainPanel(OstrelInstanceObject& instancer) {
    const LWXPanelFuncs& xpanels = xpanelService();
    panelState.lists.rebuildScene();
    LWXPanelID panel = xpanels.create(LWXP_VIEW, mainControls);
    if (!panel) return nullptr;

    LWXPanelHint hints[] = {
        XpDIVADD(C::PreviewType),
        XpDIVADD(C::EditObject),
        XpDIVADD(C::EditScaling),
        XpRANGE(C::Density, 0, 100, 1),
        XpSTRLIST(C::EmitterType, emitterChoices),
        XpSTRLIST(C::PreviewType, previewChoices),
        XpSTRLIST(C::ApplyTransform, applyChoices),
        XpSTRLIST(C::Rotation, rotationChoices),
        XpSTRLIST(C::Scaling, scalingChoices),
        XpPOPFUNCS(C::EditObject, entryChoiceCount, entryChoiceName),
        XpPOPFUNCS(C::ObjectToClone, objectChoiceCount, objectChoiceName),
        XpPOPFUNCS(C::DensityMap, mapChoiceCount, mapChoiceName),
        XpBUTNOTIFY(C::AddObject, panelButton),
        XpBUTNOTIFY(C::RemoveObject, panelButton),
        XpBUTNOTIFY(C::EditRotation, panelButton),
        XpBUTNOTIFY(C::EditScaling, panelButton),
        XpBUTNOTIFY(C::AboutVarnix, panelButton),
        XpCHGNOTIFY(panelChanged),
        XpDESTROYNOTIFY(mainPanelDestroyed),
        XpEND,
    };
    xpanels.describe(panel, mainValues, getPanelValue, setPanelValue);
    xpanels.hint(panel, 0, hints);
    void* instance = static_cast<LWPPlugin*>(&instancer);
    xpanels.viewInst(panel, instance);
    xpanels.setData(panel, 0, instance);
    panelState.mainPanel = panel;
    return panel;
}

int activateSettingsPanel(int version, GlobalFunc* global, void* local) {
    if (version != LWINTERFACE_VERSION) return AFUNC_BADVERSION;
    auto* record = static_cast<LWInterface*>(local);
    if (global) hostServices.globalFunc = global;
    guardCallback([&] {
        OstrelInstanceObject* instancer = record ? instancerOf(record->inst) : nullptr;
        if (!instancer) return;
        LWXPanelID panel = buildMainPanel(*instancer);
        record->panel = panel;
        record->options = nullptr;
        record->command = nullptr;
    });
    return AFUNC_OK;
}

int panelChanged(LWXPanelID panel, unsigned int cid, unsigned int /*vid*/, int event) {
    return guardCallback(0, [&] {
        const LWXPanelFuncs& xpanels = xpanelService();
        if (event == LWXPEVENT_VALUE) requestInstanceUpdate(xpanels.getData(panel, 0));
        const bool fromSubPanel = panel == panelState.rotation.view || panel == panelState.scaling.view;
        if (cid == C::EditObject || cid == C::Rotation) closeSubPanel(panelState.rotation);
        if (cid == C::EditObject || cid == C::Scaling) closeSubPanel(panelState.scaling);
        const bool mainShowsIt = cid == C::EditObject || cid == C::ObjectToClone ||
                                 cid == C::Rotation || cid == C::Scaling;
        if ((mainShowsIt || fromSubPanel) && panelState.mainPanel)
            xpanels.viewRefresh(panelState.mainPanel);
        return 0;
    });
}

void panelButton(LWXPanelID panel, int cid) {
    guardCallback([&] {
        const LWXPanelFuncs& xpanels = xpanelService();
        void* instance = xpanels.getData(panel, 0);
        OstrelInstanceObject* instancer = instancerOf(instance);
        if (!instancer) return;
        if (buttonChangesList(cid)) {
            const bool changed = cid == static_cast<int>(C::AddObject)
                                     ? (instancer->insertRepresentativeCopy(), true)
                                     : instancer->removeRepresentative();
            xpanels.viewRefresh(panel);
            closeSubPanels();
            // The list of objects to clone is what the instances are made of: the host must
            // redraw and re-describe the instancer like after any other edit.
            if (changed) requestInstanceUpdate(instance);
        } else if (cid == static_cast<int>(C::EditRotation)) {
            openSubPanel(SubPanelKind::Rotation, *instancer);
        } else if (cid == static_cast<int>(C::EditScaling)) {
            openSubPanel(SubPanelKind::Scaling, *instancer);
        } else if (cid == static_cast<int>(C::AboutVarnix)) {
            if (hostServices.messageFuncs && hostServices.messageFuncs->info)
                hostServices.messageFuncs->info(aboutText, nullptr);
        }
    });
}

} // namespace varnix
