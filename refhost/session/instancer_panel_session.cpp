#include "refhost/session/instancer_panel_session.h"

#include <algorithm>
#include <iomanip>
#include <locale>
#include <sstream>

#include "framework/host/lwhandler.h"
#include "refhost/formats/file_output.h"
#include "refhost/formats/lws_writer.h"
#include "refhost/panels/panel_host.h"
#include "refhost/session/instancer_settings.h"
#include "refhost/session/saved_scene_check.h"
#include "refhost/session/session_error.h"
#include "refhost/xpanels/xpanel_drawing.h"
#include "refhost/xpanels/xpanel_layout.h"

namespace refhost {

namespace {

constexpr const char* kInterfaceClass = "CustomObjInterface";
constexpr int kInterfaceVersion = 4;
constexpr const char* kJustCastShadows = "Just Cast Shadows";

// Ranges the panel's own hints do not give, in shown units. Seeds repeat every 65535 (the module
// draws from the seed modulo 65535), so a larger or negative seed only spells one of these; scale
// bounds take the range the panel gives the size of "Random Size".
struct FallbackRange {
    const char* label;
    XPanelRange range;
};
constexpr FallbackRange kFallbackRanges[] = {
    {"Random Seed", {0.0, 65534.0}},
    {"Minimum Scale", {-100000000.0, 100000000.0}},
    {"Maximum Scale", {-100000000.0, 100000000.0}},
};

const char* buttonOf(InstancerSubPanel kind) {
    return kind == InstancerSubPanel::Rotation ? "Edit Rotation Settings" : "Edit Scaling Settings";
}

XPanelDriver driverOf(XPanelHost& host, XPanelView& view) {
    XPanelDriver driver(host, view);
    for (const FallbackRange& f : kFallbackRanges) driver.setFallbackRange(f.label, f.range);
    return driver;
}

std::string listed(const std::vector<std::string>& labels) {
    std::string list;
    for (const std::string& label : labels) list += (list.empty() ? "\"" : ", \"") + label + "\"";
    return list;
}

} // namespace

std::optional<InstancerSubPanel> subPanelNamed(const std::string& name) {
    if (name == "rotation") return InstancerSubPanel::Rotation;
    if (name == "scaling") return InstancerSubPanel::Scaling;
    return std::nullopt;
}

InstancerPanel::InstancerPanel(HostSession& session, const std::string& itemName)
    : session_(&session), itemName_(itemName) {
    const Item* item = session.scene().findByName(itemName);
    if (!item) throw SessionError(session.sceneFile() + ": no item named \"" + itemName + "\"");
    const auto& plugins = session.plugins();
    const auto plugin = std::find_if(plugins.begin(), plugins.end(), [&](const AttachedPlugin& p) {
        return p.item == item->id && p.className == kInstancerServerClass &&
               p.serverName == kVarnixServerName;
    });
    const std::string place = session.sceneFile() + ": item \"" + itemName + "\"";
    if (plugin == plugins.end()) throw SessionError(place + " carries no Varnix instancer");
    const LWInterface record = session.module().activateInterface(
        kInterfaceClass, kVarnixServerName, kInterfaceVersion, ServiceHost::globalFunc(),
        plugin->instance.get());
    XPanelView* view = xpanels_.find(record.panel);
    if (!view) throw SessionError(place + ": the Varnix instancer showed no settings panel");
    view->setOpen(true);
    view->rereadAll();
    main_.emplace(driverOf(xpanels_, *view));
}

InstancerPanel::~InstancerPanel() {
    // The host closes the panel: the module hears of it through the destroy notification.
    if (main_ && main_->alive()) xpanels_.destroy(&main_->view());
}

const ClassicPanel* InstancerPanel::windowOf(const XPanelView& view) const {
    const LWXPanelID id = XPanelHost::idOf(const_cast<XPanelView*>(&view));
    for (ClassicPanel* window : session_->host().panels().panels())
        for (const auto& control : window->controls())
            if (control->type() == LWT_XPANEL && control->xpanel() == id) return window;
    return nullptr;
}

XPanelDriver InstancerPanel::openSubPanel(InstancerSubPanel kind) {
    XPanelView*& remembered = kind == InstancerSubPanel::Rotation ? rotation_ : scaling_;
    if (remembered && xpanels_.find(XPanelHost::idOf(remembered))) {
        const ClassicPanel* window = windowOf(*remembered);
        if (window && window->isOpen()) return driverOf(xpanels_, *remembered);
    }
    const std::vector<XPanelView*> before = xpanels_.panels();
    const XPanelControl* button = main_->find(buttonOf(kind));
    if (!button) throw SessionError("the settings panel has no \"" + std::string(buttonOf(kind)) + "\" button");
    main_->press(button->id);
    XPanelView* opened = nullptr;
    for (XPanelView* view : xpanels_.panels())
        if (std::find(before.begin(), before.end(), view) == before.end()) opened = view;
    if (!opened && remembered && xpanels_.find(XPanelHost::idOf(remembered))) opened = remembered;
    const ClassicPanel* window = opened ? windowOf(*opened) : nullptr;
    if (!window || !window->isOpen())
        throw SessionError(session_->sceneFile() + ": item \"" + itemName_ + "\": \"" +
                           buttonOf(kind) + "\" opened no panel");
    opened->setOpen(true);
    opened->rereadAll();
    remembered = opened;
    return driverOf(xpanels_, *opened);
}

std::pair<XPanelDriver, unsigned int> InstancerPanel::locate(const std::string& label) {
    if (const XPanelControl* control = main_->find(label)) return {*main_, control->id};
    std::vector<std::string> labels = main_->labels();
    for (InstancerSubPanel kind : {InstancerSubPanel::Rotation, InstancerSubPanel::Scaling}) {
        XPanelDriver sub = openSubPanel(kind);
        if (const XPanelControl* control = sub.find(label)) return {sub, control->id};
        for (const std::string& l : sub.labels()) labels.push_back(l);
    }
    throw XPanelError("the settings panel has no control \"" + label + "\"; the controls are: " +
                      listed(labels));
}

void InstancerPanel::set(const std::string& label, const std::string& text) {
    inPlace([&] {
        auto [driver, id] = locate(label);
        driver.setText(id, text);
    });
}

void InstancerPanel::press(const std::string& label) {
    inPlace([&] {
        auto [driver, id] = locate(label);
        driver.press(id);
    });
}

template <class Edit> void InstancerPanel::inPlace(Edit&& edit) {
    try {
        edit();
    } catch (const XPanelError& e) {
        throw XPanelError(session_->sceneFile() + ": item \"" + itemName_ + "\": " + e.what());
    }
}

PanelEdit parseSetEdit(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        throw XPanelError("--set \"" + text + "\": expected LABEL=VALUE");
    return {PanelEdit::Kind::Set, text.substr(0, equals), text.substr(equals + 1)};
}

void drawInstancerPanel(const std::filesystem::path& scene, const SessionOptions& options,
                        const std::string& item, std::optional<InstancerSubPanel> sub,
                        const std::filesystem::path& output) {
    HostSession session(loadScene(scene, options), scene.string(), options);
    session.attachInstances();
    std::string bytes;
    {
        InstancerPanel panel(session, item);
        XPanelDriver driver = sub ? panel.openSubPanel(*sub) : panel.main();
        // The main view sits in the host's own properties window; a sub-panel in the module's.
        const ClassicPanel* window = sub ? panel.windowOf(driver.view()) : nullptr;
        const std::string title = window ? window->title() : "Varnix: " + item;
        bytes = drawXPanel(layoutXPanel(title, driver.controls())).encodePng();
    }
    writeFileReplacing(output, bytes);
}

namespace {

// The kind of value a control takes, in a user's words, with its range or its choices.
std::string rangeText(const XPanelControlState& c) {
    const bool percent = c.dataType == "percent" || c.dataType == "percent3";
    const auto bound = [&](double v) {
        std::ostringstream s;
        s.imbue(std::locale::classic());
        s << std::setprecision(15) << v << (percent ? "%" : "");
        return s.str();
    };
    if (c.controlClass == "iBoolean") return "switch: on or off";
    if (!c.choices.empty()) return "choice: " + listed(c.choices);
    std::string text = c.dataType == "percent"    ? "percent"
                       : c.dataType == "percent3" ? "three percentages X,Y,Z"
                       : c.dataType == "angle"    ? "angle in degrees"
                       : c.dataType == "angle3"   ? "three angles in degrees H,P,B"
                       : c.dataType == "integer"  ? "whole number"
                                                  : c.dataType;
    if (c.range) text += ", " + bound(c.range->minimum) + " to " + bound(c.range->maximum);
    return text;
}

void listControls(std::ostream& out, const std::string& title, const XPanelDriver& driver) {
    out << title << ":\n";
    for (const XPanelControlState& c : driver.controls()) {
        if (c.label.empty()) continue; // the read-only summary lines
        if (c.controlClass == "vButton") {
            out << "  " << c.label << " (button)\n";
            continue;
        }
        out << "  " << c.label << " = " << c.typedText << " (" << rangeText(c) << ")\n";
    }
}

} // namespace

std::string listInstancerPanel(const std::filesystem::path& scene, const SessionOptions& options,
                               const std::string& item) {
    HostSession session(loadScene(scene, options), scene.string(), options);
    session.attachInstances();
    std::ostringstream out;
    InstancerPanel panel(session, item);
    listControls(out, "Settings of \"" + item + "\"", panel.main());
    listControls(out, "Rotation settings", panel.openSubPanel(InstancerSubPanel::Rotation));
    listControls(out, "Scaling settings", panel.openSubPanel(InstancerSubPanel::Scaling));
    return out.str();
}

std::vector<std::string> editInstancerSettings(const std::filesystem::path& scene,
                                               const SessionOptions& options,
                                               const std::string& item,
                                               const std::vector<PanelEdit>& edits,
                                               const std::filesystem::path& output) {
    HostSession session(loadScene(scene, options), scene.string(), options);
    session.attachInstances();
    // "Just Cast Shadows" belongs to the whole module and is saved by its volumetric handler: in
    // a scene without one the edit could not be saved, and must not look as if it were.
    const auto shadows = std::find_if(edits.begin(), edits.end(), [](const PanelEdit& edit) {
        return edit.kind == PanelEdit::Kind::Set && edit.label == kJustCastShadows;
    });
    const auto& plugins = session.plugins();
    if (shadows != edits.end() &&
        std::none_of(plugins.begin(), plugins.end(), [](const AttachedPlugin& p) {
            return p.className == "VolumetricHandler" && p.serverName == kVarnixServerName;
        }))
        throw SessionError(scene.string() + ": \"" + kJustCastShadows +
                           "\" is saved with the Varnix volumetric handler, which the scene does "
                           "not have; add it to the scene to keep this setting");
    {
        InstancerPanel panel(session, item);
        for (const PanelEdit& edit : edits) {
            if (edit.kind == PanelEdit::Kind::Press)
                panel.press(edit.label);
            else
                panel.set(edit.label, edit.value);
        }
    }
    session.saveInstances();
    saveLws(session.scene(), output);
    return objectsNotFoundFrom(session.scene(), output, options);
}

} // namespace refhost
