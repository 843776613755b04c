// Works an XPanel view from code as a user works it in the host: reads every control's value as
// the panel shows it, finds controls by label, sets values (checked against the control's range,
// stored through the plug-in's setter, then the change notification with LWXPEVENT_VALUE), and
// presses buttons (the button notification, then the change notification with LWXPEVENT_HIT).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "refhost/xpanels/xpanel_host.h"
#include "refhost/xpanels/xpanel_values.h"
#include "refhost/xpanels/xpanel_view.h"

namespace refhost {

// One control as a user sees it now.
struct XPanelControlState {
    unsigned int id = 0;
    std::string label;
    std::string controlClass;
    std::string dataType;             // the value type declared for it ("percent", "integer", ...)
    std::string valueText;            // valueText(): what the panel shows
    std::string typedText;            // typedText(): what a user types to set it again
    std::optional<XPanelRange> range; // from its hints, else the driver's fallback; shown units
    std::vector<std::string> choices; // popup entries; empty for other controls
    bool separatorAfter = false;
};

class XPanelDriver {
public:
    // `view` must be a live panel of `host`.
    XPanelDriver(XPanelHost& host, XPanelView& view) : host_(&host), view_(&view) {}

    XPanelView& view() const { return *view_; }
    // False once the plug-in destroyed the panel.
    bool alive() const { return host_->find(XPanelHost::idOf(view_)) != nullptr; }

    // Every control in panel order, its value read through the getter now.
    std::vector<XPanelControlState> controls() const;
    XPanelControlState state(unsigned int id) const;
    // The first control with `label` (exactly), or null; labels() lists the controls that have
    // one, in panel order.
    const XPanelControl* find(const std::string& label) const;
    std::vector<std::string> labels() const;

    // Ranges for controls the plug-in gave no range hint, by label, in shown units.
    void setFallbackRange(const std::string& label, XPanelRange range);

    // Sets a control from what a user typed (parseValue, with the control's range), then
    // stores it as set() does (a refusal quotes the typed text). Throws XPanelError.
    void setText(unsigned int id, const std::string& text);
    // Stores `value` through the setter; when the plug-in refuses it (LWXPRC_NONE) throws
    // XPanelError. Then the control shows its new value and the change notification runs.
    void set(unsigned int id, const XPanelValue& value);
    // Presses a button. Throws XPanelError for a control that is no button.
    void press(unsigned int id);

private:
    // set(), naming the value as `shown` when the plug-in refuses it.
    void store(unsigned int id, const XPanelValue& value, const std::string& shown);
    std::optional<XPanelRange> rangeFor(const XPanelControl& control) const;

    XPanelHost* host_;
    XPanelView* view_;
    std::map<std::string, XPanelRange> fallbackRanges_;
};

} // namespace refhost
