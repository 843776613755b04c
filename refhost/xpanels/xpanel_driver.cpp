#include "refhost/xpanels/xpanel_driver.h"

namespace refhost {

namespace {

const XPanelControl& controlOf(const XPanelView& view, unsigned int id) {
    const XPanelControl* control = view.control(id);
    if (!control) throw XPanelError("the panel has no control " + std::to_string(id));
    return *control;
}

} // namespace

std::vector<XPanelControlState> XPanelDriver::controls() const {
    std::vector<XPanelControlState> states;
    for (const XPanelControl& control : view_->controls()) states.push_back(state(control.id));
    return states;
}

XPanelControlState XPanelDriver::state(unsigned int id) const {
    const XPanelControl& control = controlOf(*view_, id);
    XPanelControlState s;
    s.id = id;
    s.label = control.label;
    s.controlClass = control.controlClass;
    if (control.isPopup()) s.choices = view_->popupEntries(id);
    s.dataType = control.dataType;
    const XPanelValue value = view_->read(id);
    s.valueText = valueText(control, value, s.choices);
    s.typedText = typedText(control, value, s.choices);
    s.range = rangeFor(control);
    s.separatorAfter = control.hints.separatorAfter;
    return s;
}

const XPanelControl* XPanelDriver::find(const std::string& label) const {
    for (const XPanelControl& control : view_->controls())
        if (!label.empty() && control.label == label) return &control;
    return nullptr;
}

std::vector<std::string> XPanelDriver::labels() const {
    std::vector<std::string> labels;
    for (const XPanelControl& control : view_->controls())
        if (!control.label.empty()) labels.push_back(control.label);
    return labels;
}

void XPanelDriver::setFallbackRange(const std::string& label, XPanelRange range) {
    fallbackRanges_[label] = range;
}

std::optional<XPanelRange> XPanelDriver::rangeFor(const XPanelControl& control) const {
    const auto fallback = fallbackRanges_.find(control.label);
    return rangeOf(control, fallback == fallbackRanges_.end()
                                ? std::nullopt
                                : std::optional<XPanelRange>(fallback->second));
}

void XPanelDriver::setText(unsigned int id, const std::string& text) {
    const XPanelControl& control = controlOf(*view_, id);
    const std::vector<std::string> choices =
        control.isPopup() ? view_->popupEntries(id) : std::vector<std::string>{};
    store(id, parseValue(control, text, choices, rangeFor(control)), "\"" + text + "\"");
}

void XPanelDriver::set(unsigned int id, const XPanelValue& value) {
    store(id, value, "the value");
}

void XPanelDriver::store(unsigned int id, const XPanelValue& value, const std::string& shown) {
    const XPanelControl& control = controlOf(*view_, id);
    const std::string label = control.label;
    const int result = view_->write(id, value);
    if (result == LWXPRC_NONE)
        throw XPanelError("\"" + label + "\": the plug-in did not take " + shown);
    if (result == LWXPRC_FULL)
        view_->rereadAll();
    else
        view_->reread(id);
    if (LWXPanelChangeNotifyFunc* notify = view_->changeNotify())
        notify(XPanelHost::idOf(view_), id, id, LWXPEVENT_VALUE);
}

void XPanelDriver::press(unsigned int id) {
    const XPanelControl& control = controlOf(*view_, id);
    if (control.controlClass != "vButton" && !control.hints.buttonNotify)
        throw XPanelError("\"" + control.label + "\" is not a button");
    LWXPanelBtnClickFunc* click = control.hints.buttonNotify;
    const LWXPanelID panel = XPanelHost::idOf(view_);
    if (click) click(panel, static_cast<int>(id));
    if (!alive()) return; // the button closed its own panel
    if (LWXPanelChangeNotifyFunc* notify = view_->changeNotify())
        notify(panel, id, 0, LWXPEVENT_HIT);
}

} // namespace refhost
