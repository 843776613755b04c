#include "refhost/xpanels/xpanel_view.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace refhost {

namespace {

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

std::string hexId(unsigned int id) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", id);
    return buffer;
}

} // namespace

XPanelValueKind valueKindOf(const std::string& dataType) {
    static const std::map<std::string, XPanelValueKind> kinds{
        {"integer", XPanelValueKind::Integer},  {"choice", XPanelValueKind::Integer},
        {"float", XPanelValueKind::Number},     {"distance", XPanelValueKind::Number},
        {"percent", XPanelValueKind::Number},   {"angle", XPanelValueKind::Number},
        {"time", XPanelValueKind::Number},      {"float3", XPanelValueKind::Triple},
        {"distance3", XPanelValueKind::Triple}, {"percent3", XPanelValueKind::Triple},
        {"angle3", XPanelValueKind::Triple},    {"color", XPanelValueKind::Triple},
        {"string", XPanelValueKind::Text},
    };
    const auto found = kinds.find(dataType);
    return found == kinds.end() ? XPanelValueKind::None : found->second;
}

XPanelView::XPanelView(int type, const LWXPanelControl* controls) : type_(type) {
    for (const LWXPanelControl* c = controls; c && c->cid != 0; ++c)
    {
        XPanelControl control;
        control.id = c->cid;
        control.label = text(c->label);
        control.controlClass = text(c->ctrlclass);
        controls_.push_back(std::move(control));
    }
}

const XPanelControl* XPanelView::control(unsigned int id) const {
    const auto found = std::find_if(controls_.begin(), controls_.end(),
                                    [id](const XPanelControl& c) { return c.id == id; });
    return found == controls_.end() ? nullptr : &*found;
}

XPanelControl* XPanelView::control(unsigned int id) {
    return const_cast<XPanelControl*>(std::as_const(*this).control(id));
}

void XPanelView::describe(const LWXPanelDataDesc* data, LWXPanelGetFunc* get,
                          LWXPanelSetFunc* set) {
    for (const LWXPanelDataDesc* d = data; d && d->vid != 0; ++d) {
        if (XPanelControl* c = control(d->vid)) {
            c->valueName = text(d->name);
            c->dataType = text(d->datatype);
        } else {
            extraTypes_[d->vid] = text(d->datatype);
        }
    }
    get_ = get;
    set_ = set;
}

void XPanelView::applyHints(unsigned int /*id*/, LWXPanelHint* hints) {
    // A hint list has no length: stop at this many tokens rather than read on without end.
    constexpr std::size_t kMaxTokens = 4096;
    constexpr std::size_t kMaxListEntries = 1024;
    auto number = [](void* token) { return static_cast<long>(reinterpret_cast<std::intptr_t>(token)); };
    auto id = [&](void* token) { return static_cast<unsigned int>(number(token)); };
    std::size_t i = 0;
    auto next = [&]() -> void* { return i < kMaxTokens ? hints[i++] : nullptr; };
    auto target = [&](void* token) -> XPanelControl* {
        XPanelControl* c = control(id(token));
        if (!c) problems_.push_back("hint for control " + hexId(id(token)) + ", which the panel does not have");
        return c;
    };
    while (hints && i < kMaxTokens) {
        const long tag = number(next());
        if (tag == 0) return;
        switch (tag) {
        case 0x5801: { // label
            XPanelControl* c = target(next());
            const auto* label = static_cast<const char*>(next());
            if (c) c->label = text(label);
            break;
        }
        case 0x5802: case 0x5803: case 0x5804: { // minimum, maximum, step
            XPanelControl* c = target(next());
            const long value = number(next());
            if (!c) break;
            (tag == 0x5802 ? c->hints.minimum : tag == 0x5803 ? c->hints.maximum : c->hints.step) = value;
            break;
        }
        case 0x5805: { // range
            XPanelControl* c = target(next());
            const long lo = number(next()), hi = number(next()), step = number(next());
            if (c) {
                c->hints.minimum = lo;
                c->hints.maximum = hi;
                c->hints.step = step;
            }
            break;
        }
        case 0x5806: { // popup functions
            XPanelControl* c = target(next());
            void* count = next();
            void* name = next();
            if (c) {
                c->hints.popupCount = reinterpret_cast<LWXPanelPopCntFunc*>(count);
                c->hints.popupName = reinterpret_cast<LWXPanelPopNameFunc*>(name);
            }
            break;
        }
        case 0x5807: { // button notification
            XPanelControl* c = target(next());
            void* fn = next();
            if (c) c->hints.buttonNotify = reinterpret_cast<LWXPanelBtnClickFunc*>(fn);
            break;
        }
        case 0x5808: changeNotify_ = reinterpret_cast<LWXPanelChangeNotifyFunc*>(next()); break;
        case 0x5809: destroyNotify_ = reinterpret_cast<LWXPanelDestroyNotifyFunc*>(next()); break;
        case 0x580A: // separator
            if (XPanelControl* c = target(next())) c->hints.separatorAfter = true;
            break;
        case 0x580B: { // string list
            XPanelControl* c = target(next());
            const auto* const* list = static_cast<const char* const*>(next());
            if (!c) break;
            c->hints.stringList.clear();
            c->hints.hasStringList = true;
            for (std::size_t k = 0; list && list[k] && k < kMaxListEntries; ++k)
                c->hints.stringList.emplace_back(list[k]);
            break;
        }
        default:
            problems_.push_back("unknown hint tag " + hexId(static_cast<unsigned int>(tag)) +
                                "; the rest of the list is ignored");
            return;
        }
    }
}

void* XPanelView::data(unsigned int id) const {
    if (id == 0) return panelData_;
    const XPanelControl* c = control(id);
    return c ? c->userData : nullptr;
}

void XPanelView::setData(unsigned int id, void* data) {
    if (id == 0) {
        panelData_ = data;
    } else if (XPanelControl* c = control(id)) {
        c->userData = data;
    } else {
        problems_.push_back("data for control " + hexId(id) + ", which the panel does not have");
    }
}

XPanelValue XPanelView::read(unsigned int id) const {
    const XPanelControl* c = control(id);
    if (!c) return {};
    if (!isView()) {
        const auto found = formValues_.find(id);
        return found == formValues_.end() ? XPanelValue{} : found->second;
    }
    if (!get_ || c->valueKind() == XPanelValueKind::None) return {};
    void* value = get_(instance_, id);
    if (!value) return {};
    switch (c->valueKind()) {
    case XPanelValueKind::Integer: return *static_cast<const int*>(value);
    case XPanelValueKind::Number: return *static_cast<const double*>(value);
    case XPanelValueKind::Triple: {
        const auto* v = static_cast<const double*>(value);
        return XPanelTriple{v[0], v[1], v[2]};
    }
    case XPanelValueKind::Text: return std::string(static_cast<const char*>(value));
    case XPanelValueKind::None: break;
    }
    return {};
}

int XPanelView::write(unsigned int id, const XPanelValue& value) {
    const XPanelControl* c = control(id);
    if (!c) return LWXPRC_NONE;
    const XPanelValueKind kind = c->valueKind();
    const bool fits = (kind == XPanelValueKind::Integer && std::holds_alternative<int>(value)) ||
                      (kind == XPanelValueKind::Number && std::holds_alternative<double>(value)) ||
                      (kind == XPanelValueKind::Triple && std::holds_alternative<XPanelTriple>(value)) ||
                      (kind == XPanelValueKind::Text && std::holds_alternative<std::string>(value));
    if (!fits) return LWXPRC_NONE;
    if (!isView()) {
        formValues_[id] = value;
        return LWXPRC_DFLT;
    }
    if (!set_) return LWXPRC_NONE;
    XPanelValue copy = value; // the setter takes a non-const pointer
    void* raw = nullptr;
    if (auto* i = std::get_if<int>(&copy)) raw = i;
    if (auto* d = std::get_if<double>(&copy)) raw = d;
    if (auto* t = std::get_if<XPanelTriple>(&copy)) raw = t->data();
    if (auto* s = std::get_if<std::string>(&copy)) raw = s->data();
    return set_(instance_, id, raw);
}

void* XPanelView::formGet(unsigned int id) {
    if (isView()) return nullptr;
    const auto found = formValues_.find(id);
    if (found == formValues_.end()) return nullptr;
    XPanelValue& value = found->second;
    if (auto* i = std::get_if<int>(&value)) return i;
    if (auto* d = std::get_if<double>(&value)) return d;
    if (auto* t = std::get_if<XPanelTriple>(&value)) return t->data();
    if (auto* s = std::get_if<std::string>(&value)) return s->data();
    return nullptr;
}

void XPanelView::formSet(unsigned int id, const void* value) {
    const XPanelControl* c = control(id);
    if (isView() || !c || !value) return;
    switch (c->valueKind()) {
    case XPanelValueKind::Integer: formValues_[id] = *static_cast<const int*>(value); break;
    case XPanelValueKind::Number: formValues_[id] = *static_cast<const double*>(value); break;
    case XPanelValueKind::Triple: {
        const auto* v = static_cast<const double*>(value);
        formValues_[id] = XPanelTriple{v[0], v[1], v[2]};
        break;
    }
    case XPanelValueKind::Text: formValues_[id] = std::string(static_cast<const char*>(value)); break;
    case XPanelValueKind::None: break;
    }
}

std::vector<std::string> XPanelView::popupEntries(unsigned int id) const {
    const XPanelControl* c = control(id);
    if (!c) return {};
    if (c->hints.hasStringList) return c->hints.stringList;
    std::vector<std::string> entries;
    if (!c->hints.popupCount) return entries;
    // A popup longer than this is a plug-in's mistake, not a list a user could pick from.
    constexpr int kMaxEntries = 100000;
    const int count = std::min(c->hints.popupCount(panelData_), kMaxEntries);
    for (int index = 0; index < count; ++index) {
        const char* name = c->hints.popupName ? c->hints.popupName(panelData_, index) : nullptr;
        entries.push_back(text(name));
    }
    return entries;
}

void XPanelView::refresh() {
    ++refreshes_;
    rereadAll();
}

void XPanelView::rereadAll() {
    for (const XPanelControl& c : controls_) reread(c.id);
}

void XPanelView::reread(unsigned int id) {
    shown_[id] = read(id);
}

} // namespace refhost
