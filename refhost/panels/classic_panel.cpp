#include "refhost/panels/classic_panel.h"

#include <algorithm>
#include <cstring>

#include "refhost/panels/panel_host.h"

namespace refhost {

namespace {

template <typename T> void put(void* value, T v) {
    if (value) *static_cast<T*>(value) = v;
}

template <typename T> T take(void* value, T fallback) {
    return value ? *static_cast<T*>(value) : fallback;
}

} // namespace

// ---- PanelControl -----------------------------------------------------------------------------

PanelControl::PanelControl(ClassicPanel& panel, int type, std::string label, int hotWidth,
                           int hotHeight, LWXPanelID xpanel)
    : hotW(hotWidth), hotH(hotHeight), panel_(&panel), type_(type), label_(std::move(label)),
      xpanel_(xpanel) {}

void PanelControl::get(int attribute, void* value) const {
    switch (attribute) {
    case CTL_X:
        return put(value, x);
    case CTL_Y:
        return put(value, y);
    case CTL_W:
        return put(value, w);
    case CTL_H:
        return put(value, h);
    case CTL_HOTX:
        return put(value, hotX);
    case CTL_HOTY:
        return put(value, hotY);
    case CTL_HOTW:
        return put(value, hotW);
    case CTL_HOTH:
        return put(value, hotH);
    case CTL_LABEL:
        return put(value, label_.c_str());
    case CTL_MOUSEX:
        return put(value, mouseX_);
    case CTL_MOUSEY:
        return put(value, mouseY_);
    case CTL_VALUE:
        if (type_ == LWT_AREA)
            put(value, value_);
        else if (type_ == LWT_XPANEL)
            put(value, xpanel_);
        return;
    case CTL_USERDATA:
        return put(value, userData_);
    case CTL_USERDRAW:
        return put(value, drawFunc_);
    case CTL_USEREVENT:
        return put(value, eventFunc_);
    default:
        return;
    }
}

void PanelControl::set(int attribute, void* value) {
    switch (attribute) {
    case CTL_LABEL: {
        const char* text = take<const char*>(value, nullptr);
        label_ = text ? text : "";
        panel_->layout();
        return;
    }
    case CTL_HOTW:
        hotW = std::max(0, take(value, hotW));
        panel_->layout();
        return;
    case CTL_HOTH:
        hotH = std::max(0, take(value, hotH));
        panel_->layout();
        return;
    case CTL_VALUE:
        if (type_ == LWT_AREA) value_ = take(value, value_);
        return;
    case CTL_USERDATA:
        userData_ = take<void*>(value, nullptr);
        return;
    case CTL_USERDRAW:
        drawFunc_ = take<LWCtlDrawFunc*>(value, nullptr);
        return;
    case CTL_USEREVENT:
        eventFunc_ = take<LWCtlEventFunc*>(value, nullptr);
        return;
    default:
        return; // positions and mouse coordinates are the host's
    }
}

void PanelControl::draw(int drawMode) {
    panel_->sizeCanvas();
    if (drawMode == DR_ERASE) {
        panel_->canvas().box(hotX, hotY, hotW, hotH, kPanelBackground);
        return;
    }
    if (drawFunc_) drawFunc_(id(), userData_, drawMode);
}

void PanelControl::event(int px, int py, bool dragging) {
    value_ = {px - hotX, py - hotY, dragging ? 1 : 0};
    if (panel_->host().mouseRelativeToHotArea()) {
        mouseX_ = px - hotX;
        mouseY_ = py - hotY;
    } else {
        mouseX_ = px;
        mouseY_ = py;
    }
    if (eventFunc_) eventFunc_(id(), userData_);
}

// ---- ClassicPanel -----------------------------------------------------------------------------

ClassicPanel::ClassicPanel(PanelHost& host, std::string title)
    : host_(&host), title_(std::move(title)) {
    layout();
}

int ClassicPanel::open(int flags) {
    flags_ = flags;
    if (host_->refusesOpens()) return 0;
    const bool wasOpen = open_;
    open_ = true;
    result_ = 1;
    if (!wasOpen && openHook_) openHook_(id(), userData_);
    draw(DR_REFRESH);
    if (!(flags & PANF_BLOCKING)) return 1;
    if (host_->blockingDriver()) host_->blockingDriver()(*this);
    if (open_) clickOk();
    return result_;
}

void ClassicPanel::layout() {
    int labelWidth = 0;
    for (const auto& c : controls_)
        if (!c->label().empty())
            labelWidth = std::max(labelWidth, panelTextWidth(c->label()) + kLabelGap);
    int y = kMargin;
    int right = kMargin + std::max(labelWidth, panelTextWidth(title_));
    for (const auto& c : controls_) {
        c->x = kMargin;
        c->y = y;
        c->hotX = kMargin + labelWidth;
        c->hotY = y;
        c->w = labelWidth + c->hotW;
        c->h = std::max(c->hotH, c->label().empty() ? 0 : panelFontHeight());
        right = std::max(right, c->x + c->w);
        y += c->h + kSpacing;
    }
    if (!sizeSet_) {
        width_ = std::max(right + kMargin, 160);
        height_ = y + (flags_ & PANF_NOBUTT ? kMargin : kButtonRow + kMargin);
    }
}

void ClassicPanel::sizeCanvas() {
    if (canvas_.width() != width_ || canvas_.height() != height_)
        canvas_ = PanelCanvas(width_, height_);
}

void ClassicPanel::draw(int drawMode) {
    layout();
    sizeCanvas();
    canvas_.fill(kPanelBackground);
    if (drawMode == DR_ERASE) return;
    for (const auto& c : controls_) {
        if (!c->label().empty())
            canvas_.text(c->label(), c->x,
                         c->hotY + (std::max(c->hotH, panelFontHeight()) - panelFontHeight()) / 2,
                         paletteColour(LWP_TEXT_ON_LIGHT));
        c->draw(drawMode);
    }
    if (!(flags_ & PANF_NOBUTT)) {
        // The button row: OK, and Cancel (or Abort) when asked for.
        const int top = height_ - kButtonRow;
        const auto button = [&](int x, const char* text) {
            canvas_.box(x, top + 4, 70, 20, PanelRgb{136, 136, 136});
            canvas_.border(0, x, top + 4, 70, 20);
            canvas_.text(text, x + (70 - panelTextWidth(text)) / 2, top + 8,
                         paletteColour(LWP_TEXT_ON_LIGHT));
        };
        button(kMargin, "OK");
        if (flags_ & (PANF_CANCEL | PANF_ABORT))
            button(width_ - kMargin - 70, flags_ & PANF_ABORT ? "Abort" : "Cancel");
    }
    if (drawHook_) drawHook_(id(), userData_);
}

void ClassicPanel::close() {
    if (!open_) return;
    open_ = false;
    captured_ = nullptr;
    if (closeHook_) closeHook_(id(), userData_);
}

void ClassicPanel::closeWith(int result) {
    if (!open_) return;
    result_ = result;
    close();
}

void ClassicPanel::get(int attribute, void* value) const {
    switch (attribute) {
    case PAN_TITLE:
        return put(value, title_.c_str());
    case PAN_X:
        return put(value, x_);
    case PAN_Y:
        return put(value, y_);
    case PAN_W:
        return put(value, width_);
    case PAN_H:
        return put(value, height_);
    case PAN_USERDATA:
        return put(value, userData_);
    case PAN_USERCLOSE:
        return put(value, closeHook_);
    case PAN_USEROPEN:
        return put(value, openHook_);
    case PAN_USERDRAW:
        return put(value, drawHook_);
    case PAN_USERKEYS:
        return put(value, keyHook_);
    case PAN_MOUSEBUTTON:
        return put(value, mouseButtonHook_);
    case PAN_MOUSEMOVE:
        return put(value, mouseMoveHook_);
    case PAN_RESULT:
        return put(value, result_);
    case PAN_QUALIFIERS:
        return put(value, qualifiers_);
    case PAN_VERSION:
        return put(value, kPanelServicesVersion);
    default:
        return;
    }
}

void ClassicPanel::set(int attribute, void* value) {
    switch (attribute) {
    case PAN_TITLE: {
        const char* text = take<const char*>(value, nullptr);
        title_ = text ? text : "";
        return;
    }
    case PAN_X:
        x_ = take(value, x_);
        return;
    case PAN_Y:
        y_ = take(value, y_);
        return;
    case PAN_W:
        width_ = std::clamp(take(value, width_), 0, PanelCanvas::kMaxSide);
        sizeSet_ = true;
        return;
    case PAN_H:
        height_ = std::clamp(take(value, height_), 0, PanelCanvas::kMaxSide);
        sizeSet_ = true;
        return;
    case PAN_USERDATA:
        userData_ = take<void*>(value, nullptr);
        return;
    case PAN_USERCLOSE:
        closeHook_ = take<LWPanHookFunc*>(value, nullptr);
        return;
    case PAN_USEROPEN:
        openHook_ = take<LWPanHookFunc*>(value, nullptr);
        return;
    case PAN_USERDRAW:
        drawHook_ = take<LWPanHookFunc*>(value, nullptr);
        return;
    case PAN_USERKEYS:
        keyHook_ = take<LWPanKeyFunc*>(value, nullptr);
        return;
    case PAN_MOUSEBUTTON:
        mouseButtonHook_ = take<LWPanMouseFunc*>(value, nullptr);
        return;
    case PAN_MOUSEMOVE:
        mouseMoveHook_ = take<LWPanMouseFunc*>(value, nullptr);
        return;
    default:
        return; // result, qualifiers and version are read-only
    }
}

PanelControl* ClassicPanel::addControl(const char* controlClass, const LWPanControlDesc* desc,
                                       const char* label) {
    if (!controlClass || !desc) return nullptr;
    const std::string text = label ? label : "";
    const auto fits = [](int side) { return side >= 0 && side <= PanelCanvas::kMaxSide; };
    if (std::strcmp(controlClass, LWCTL_DRAG_AREA) == 0) {
        if (desc->width <= 0 || desc->height <= 0 || !fits(desc->width) || !fits(desc->height))
            return nullptr;
        controls_.push_back(std::make_unique<PanelControl>(*this, LWT_AREA, text, desc->width,
                                                           desc->height, nullptr));
    } else if (std::strcmp(controlClass, LWCTL_XPANEL) == 0) {
        if (!desc->xpanel || !fits(desc->width) || !fits(desc->height)) return nullptr;
        controls_.push_back(std::make_unique<PanelControl>(*this, LWT_XPANEL, text, desc->width,
                                                           desc->height, desc->xpanel));
    } else {
        return nullptr;
    }
    layout();
    return controls_.back().get();
}

PanelControl* ClassicPanel::nextControl(PanelControl* after) {
    if (!after) return controls_.empty() ? nullptr : controls_.front().get();
    for (std::size_t i = 0; i + 1 < controls_.size(); ++i)
        if (controls_[i].get() == after) return controls_[i + 1].get();
    return nullptr;
}

bool ClassicPanel::press(int x, int y, int qualifiers) {
    qualifiers_ = qualifiers & IQ_ANY;
    captured_ = nullptr;
    for (const auto& c : controls_)
        if (c->contains(x, y)) captured_ = c.get();
    if (mouseButtonHook_ && (flags_ & PANF_MOUSETRAP))
        mouseButtonHook_(id(), userData_, qualifiers_, x, y);
    if (!captured_) return false;
    captured_->event(x, y, false);
    return true;
}

bool ClassicPanel::drag(int x, int y) {
    if (!captured_) return false;
    if (mouseMoveHook_ && (flags_ & PANF_MOUSETRAP))
        mouseMoveHook_(id(), userData_, qualifiers_, x, y);
    captured_->event(x, y, true);
    return true;
}

bool ClassicPanel::typeKey(int key) {
    if (!open_ || !keyHook_) return false;
    keyHook_(id(), userData_, key);
    return true;
}

void ClassicPanel::release() {
    captured_ = nullptr;
    qualifiers_ = 0;
}

} // namespace refhost
