// One XPanel of the reference host: the controls a plug-in described, the value types, the hints
// and the user data, and its values, read and written through the plug-in's getter and setter
// (views) or kept in the panel (forms). What the "LWXPanel" functions build and what the driver
// (xpanel_driver.h) works a panel with.
//
// Interface thread only. The plug-in's callbacks are called as they are; callers that must not
// let a plug-in's exception through (none do: plug-ins catch their own) need no guard here.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/host/lwxpanel.h"

namespace refhost {

// How a value is passed between the host and the plug-in.
enum class XPanelValueKind {
    None,    // buttons and controls without a described value
    Integer, // int: "integer" (choices, booleans)
    Number,  // double: "float", "distance", "percent", "angle", "time"
    Triple,  // double[3]: "float3", "distance3", "percent3", "angle3", "color"
    Text,    // const char*: "string"
};

// The kind of a value type name; None for names the host does not know.
XPanelValueKind valueKindOf(const std::string& dataType);

using XPanelTriple = std::array<double, 3>;
using XPanelValue = std::variant<std::monostate, int, double, XPanelTriple, std::string>;

// The hints of one control.
struct XPanelControlHints {
    std::optional<long> minimum; // in shown units (percent for percent values)
    std::optional<long> maximum;
    std::optional<long> step;
    LWXPanelPopCntFunc* popupCount = nullptr;
    LWXPanelPopNameFunc* popupName = nullptr;
    std::vector<std::string> stringList; // STRLIST entries
    bool hasStringList = false;
    LWXPanelBtnClickFunc* buttonNotify = nullptr;
    bool separatorAfter = false;
};

struct XPanelControl {
    unsigned int id = 0;
    std::string label;
    std::string controlClass; // "integer", "iPopChoice", "percent", "vButton", "sInfo", ...
    std::string valueName;    // from describe; empty when not described
    std::string dataType;     // from describe; empty when not described
    XPanelControlHints hints;
    void* userData = nullptr;

    XPanelValueKind valueKind() const { return valueKindOf(dataType); }
    // A popup: entries from a string list or from count and name functions.
    bool isPopup() const { return hints.hasStringList || hints.popupCount; }
};

class XPanelView {
public:
    // `type`: LWXP_VIEW or LWXP_FORM. `controls` ends with an entry whose id is 0; a null label
    // or class counts as empty.
    XPanelView(int type, const LWXPanelControl* controls);

    int type() const { return type_; }
    bool isView() const { return type_ == LWXP_VIEW; }

    const std::vector<XPanelControl>& controls() const { return controls_; }
    // The control with `id`, or null.
    const XPanelControl* control(unsigned int id) const;
    XPanelControl* control(unsigned int id);

    // The plug-in's value descriptions (table ending with vid 0), getter and setter.
    void describe(const LWXPanelDataDesc* data, LWXPanelGetFunc* get, LWXPanelSetFunc* set);
    // Applies a hint list (hints.h tags); hints about unknown controls and unknown tags are
    // recorded as problems (the list is not read past an unknown tag).
    void applyHints(unsigned int id, LWXPanelHint* hints);

    void* data(unsigned int id) const; // id 0: the panel's own
    void setData(unsigned int id, void* data);

    void setInstance(void* instance) { instance_ = instance; }
    void* instance() const { return instance_; }

    LWXPanelChangeNotifyFunc* changeNotify() const { return changeNotify_; }
    LWXPanelDestroyNotifyFunc* destroyNotify() const { return destroyNotify_; }

    // The value of `id` now: through the getter (views) or from the panel (forms).
    // monostate when the control has no value or the getter answers null.
    XPanelValue read(unsigned int id) const;
    // Stores `value` through the setter (views; answers its LWXPRC_* result) or into the panel
    // (forms; LWXPRC_DFLT). The value must be of the control's kind (else LWXPRC_NONE).
    int write(unsigned int id, const XPanelValue& value);
    // Forms: the raw value functions of formGet/formSet.
    void* formGet(unsigned int id);
    void formSet(unsigned int id, const void* value);

    // Popup entries of a control, read through its hints now.
    std::vector<std::string> popupEntries(unsigned int id) const;

    // Open (non-modal or posted) state, and how often the plug-in asked for a refresh.
    bool isOpen() const { return open_; }
    void setOpen(bool open) { open_ = open; }
    int refreshCount() const { return refreshes_; }
    // viewRefresh: re-reads every value, as the host redraws the panel, and counts the request.
    void refresh();
    // Re-reads every value without counting (opening the panel).
    void rereadAll();
    // What the panel shows of each value since its last refresh (or open, or edit).
    const std::map<unsigned int, XPanelValue>& shown() const { return shown_; }
    void reread(unsigned int id);

    // Misuse of the panel by the plug-in, in order (hints about unknown controls, unknown tags).
    const std::vector<std::string>& problems() const { return problems_; }

private:
    int type_;
    std::vector<XPanelControl> controls_;
    std::map<unsigned int, std::string> extraTypes_; // described values without a control
    LWXPanelGetFunc* get_ = nullptr;
    LWXPanelSetFunc* set_ = nullptr;
    void* instance_ = nullptr;
    void* panelData_ = nullptr;
    LWXPanelChangeNotifyFunc* changeNotify_ = nullptr;
    LWXPanelDestroyNotifyFunc* destroyNotify_ = nullptr;
    std::map<unsigned int, XPanelValue> formValues_;
    // formGet answers pointers into this (a text's characters for strings).
    std::map<unsigned int, std::string> formTexts_;
    std::map<unsigned int, XPanelValue> shown_;
    std::vector<std::string> problems_;
    bool open_ = false;
    int refreshes_ = 0;
};

} // namespace refhost
