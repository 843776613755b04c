// An instancer's settings panel in a host session, opened and worked as a user works it: the
// host activates the item's "CustomObjInterface" server, shows the view the module builds, and
// sets values and presses buttons through it (the module's getter, setter and notifications do
// the work). Also the two tool commands over it: `varnix edit` (edits by label, then the scene is
// saved) and `varnix panel` (the panel drawn as a PNG).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "refhost/panels/classic_panel.h"
#include "refhost/session/host_session.h"
#include "refhost/xpanels/xpanel_driver.h"
#include "refhost/xpanels/xpanel_host.h"

namespace refhost {

enum class InstancerSubPanel { Rotation, Scaling };

// "rotation" or "scaling"; nullopt for any other text.
std::optional<InstancerSubPanel> subPanelNamed(const std::string& name);

// The settings panel of the Varnix instancer on one item of an attached session. Destroy it
// before the session (its destructor lets the host destroy the panel, which the module hears).
class InstancerPanel {
public:
    // Finds the item by name and its attached Varnix instancer and activates the interface.
    // Throws SessionError naming the scene and the item: no such item, no instancer on it, or no
    // panel from the module.
    InstancerPanel(HostSession& session, const std::string& itemName);
    ~InstancerPanel();
    InstancerPanel(const InstancerPanel&) = delete;
    InstancerPanel& operator=(const InstancerPanel&) = delete;

    XPanelHost& xpanels() { return xpanels_; }
    XPanelDriver& main() { return *main_; }
    const std::string& itemName() const { return itemName_; }

    // The sub-panel, opened by pressing its button in the main panel unless it is open already.
    // Throws SessionError when the module opens none.
    XPanelDriver openSubPanel(InstancerSubPanel kind);
    // The host window that shows a sub-panel's view, or null.
    const ClassicPanel* windowOf(const XPanelView& view) const;

    // Sets a control by label from what a user types, looking in the main panel, then in the
    // rotation and the scaling sub-panel (opening each as a user would). Throws XPanelError for
    // an unknown label (listing the labels there are) or a value the control does not take.
    void set(const std::string& label, const std::string& text);
    // Presses a button by label, looking as set() does.
    void press(const std::string& label);

private:
    // The driver and control of `label`, opening sub-panels as needed; throws for none.
    std::pair<XPanelDriver, unsigned int> locate(const std::string& label);
    // Runs an edit; its XPanelError comes back naming the scene file and the item first.
    template <class Edit> void inPlace(Edit&& edit);

    HostSession* session_;
    std::string itemName_;
    XPanelHost xpanels_; // made before the activation, so the module's views land here
    std::optional<XPanelDriver> main_;
    XPanelView* rotation_ = nullptr;
    XPanelView* scaling_ = nullptr;
};

// One edit of `varnix edit`: set a control to a typed value, or press a button.
struct PanelEdit {
    enum class Kind { Set, Press };
    Kind kind = Kind::Set;
    std::string label;
    std::string value; // Set only
};

// "Label=Value" split at its first "="; throws XPanelError for text without "=" or label.
PanelEdit parseSetEdit(const std::string& text);

// `varnix panel`: loads the scene, attaches the module's instances, opens the item's settings
// panel (and with `sub` that sub-panel, by pressing its button) and draws it as the host lays it
// out, written to `output` as PNG through a temporary file. Throws as editInstancerSettings does.
void drawInstancerPanel(const std::filesystem::path& scene, const SessionOptions& options,
                        const std::string& item, std::optional<InstancerSubPanel> sub,
                        const std::filesystem::path& output);

// `varnix edit --list`: loads the scene, attaches the module's instances, opens the item's
// settings panel and both sub-panels (by pressing their buttons, as a user would) and answers
// every control of each, in panel order: its label, its current value as `--set` takes it
// back (exact), its value type, and its range or choices. Throws as editInstancerSettings does;
// writes nothing.
std::string listInstancerPanel(const std::filesystem::path& scene, const SessionOptions& options,
                               const std::string& item);

// `varnix edit`: loads the scene, attaches the module's instances, applies the edits in order
// through the item's settings panel, lets the instances save and writes the scene to `output`
// through a temporary file. Every failure throws (SessionError, XPanelError, FormatError) and
// writes nothing. Answers, as `varnix save` does, a warning for each object file that the
// written scene will not find from its own folder.
std::vector<std::string> editInstancerSettings(const std::filesystem::path& scene,
                                               const SessionOptions& options,
                                               const std::string& item,
                                               const std::vector<PanelEdit>& edits,
                                               const std::filesystem::path& output);

} // namespace refhost
