// A classic host panel as the reference host keeps it: a window with a title, controls laid out
// top to bottom, callbacks, open/close state and a canvas it is drawn into. The module reaches it
// through LWPanelFuncs (panel_functions.h); tests and tools drive it through the C++ calls below
// as a user would (presses, drags, OK and Cancel).
//
// User-interface thread only, like the host's panels.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/host/lwpanel.h"
#include "refhost/panels/panel_canvas.h"

namespace refhost {

class PanelHost;
class ClassicPanel;

// The version of the panel services: LWPanelFuncs::version and PAN_VERSION.
inline constexpr int kPanelServicesVersion = 1;

// One control of a panel. Its hot area is where presses reach it; positions are panel pixels.
class PanelControl {
public:
    PanelControl(ClassicPanel& panel, int type, std::string label, int hotWidth, int hotHeight,
                 LWXPanelID xpanel);

    LWControlID id() { return reinterpret_cast<LWControlID>(this); }
    static PanelControl* from(LWControlID id) { return reinterpret_cast<PanelControl*>(id); }

    ClassicPanel& panel() { return *panel_; }
    int type() const { return type_; } // LWT_AREA or LWT_XPANEL
    const std::string& label() const { return label_; }
    LWXPanelID xpanel() const { return xpanel_; }

    // Placement (set by the panel's layout).
    int x = 0, y = 0, w = 0, h = 0;
    int hotX = 0, hotY = 0, hotW = 0, hotH = 0;
    bool contains(int px, int py) const {
        return px >= hotX && py >= hotY && px < hotX + hotW && py < hotY + hotH;
    }

    // What the module reads and sets (CTL_*).
    void get(int attribute, void* value) const;
    void set(int attribute, void* value);
    // Erases the control's area for DR_ERASE, else calls the draw callback with the mode.
    void draw(int drawMode);
    // Records a press or a drag at panel (px, py) and calls the event callback.
    void event(int px, int py, bool dragging);

private:
    ClassicPanel* panel_;
    int type_;
    std::string label_;
    LWXPanelID xpanel_;
    LWAreaValue value_{};
    int mouseX_ = 0, mouseY_ = 0; // as reported (see PanelHost::mouseRelativeToHotArea)
    void* userData_ = nullptr;
    LWCtlDrawFunc* drawFunc_ = nullptr;
    LWCtlEventFunc* eventFunc_ = nullptr;
};

class ClassicPanel {
public:
    // Spacing of the layout, pixels.
    static constexpr int kMargin = 10;
    static constexpr int kSpacing = 6;
    static constexpr int kLabelGap = 8;
    static constexpr int kButtonRow = 30;

    ClassicPanel(PanelHost& host, std::string title);
    ClassicPanel(const ClassicPanel&) = delete;
    ClassicPanel& operator=(const ClassicPanel&) = delete;

    LWPanelID id() { return reinterpret_cast<LWPanelID>(this); }
    static ClassicPanel* from(LWPanelID id) { return reinterpret_cast<ClassicPanel*>(id); }
    PanelHost& host() { return *host_; }

    // --- What the module calls (LWPanelFuncs) ----------------------------------------------
    // Records the flags; 0 when the host refuses to open (PanelHost::refuseOpens). A non-blocking
    // open returns 1 and leaves the panel open; a blocking one runs PanelHost's blocking driver
    // (default: press OK) and returns the result.
    int open(int flags);
    int handle(int /*flags*/) const { return open_ ? 1 : 0; }
    // Lays the panel out, fills its canvas with the background and the labels, calls every
    // control's draw callback, the buttons, then the user draw hook.
    void draw(int drawMode);
    // Closes an open panel: the result is set (close() from the module keeps the last one,
    // initially 1), then the close hook runs. Closing a closed panel does nothing.
    void close();
    void get(int attribute, void* value) const;
    void set(int attribute, void* value);
    // Null for an unknown class or a description that does not fit it.
    PanelControl* addControl(const char* controlClass, const LWPanControlDesc* desc,
                             const char* label);
    PanelControl* nextControl(PanelControl* after);

    // --- Driving it as a user ---------------------------------------------------------------
    // A mouse press at panel (x, y) with the IQ_* qualifier bits held: reaches the control whose
    // hot area holds the point (and the panel's mouse-button hook). False when no control took it.
    bool press(int x, int y, int qualifiers = 0);
    // Moves the held mouse to (x, y): a drag event for the control that took the press (and the
    // panel's mouse-move hook). False when no press is held.
    bool drag(int x, int y);
    // Lets the mouse button go; the qualifiers are released too.
    void release();
    // A key typed while the panel is open reaches the key hook; false when nothing took it.
    bool typeKey(int key);
    void clickOk() { closeWith(1); }
    void clickCancel() { closeWith(0); }

    bool isOpen() const { return open_; }
    int openFlags() const { return flags_; }
    int result() const { return result_; }
    const std::string& title() const { return title_; }
    const std::vector<std::unique_ptr<PanelControl>>& controls() const { return controls_; }
    // The canvas as last drawn (and drawn into since); laid out and sized on every draw.
    PanelCanvas& canvas() { return canvas_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Places the controls and sizes the panel (called by addControl, draw and size changes).
    void layout();
    // Makes the canvas the panel's size (kept when it already is).
    void sizeCanvas();

private:
    void closeWith(int result);

    PanelHost* host_;
    std::string title_;
    std::vector<std::unique_ptr<PanelControl>> controls_;
    PanelCanvas canvas_;
    bool open_ = false;
    int flags_ = 0;
    int result_ = 1;
    int qualifiers_ = 0;
    PanelControl* captured_ = nullptr; // the control holding the press
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    bool sizeSet_ = false; // PAN_W/PAN_H set by the module
    void* userData_ = nullptr;
    LWPanHookFunc* closeHook_ = nullptr;
    LWPanHookFunc* openHook_ = nullptr;
    LWPanHookFunc* drawHook_ = nullptr;
    LWPanKeyFunc* keyHook_ = nullptr;
    LWPanMouseFunc* mouseButtonHook_ = nullptr;
    LWPanMouseFunc* mouseMoveHook_ = nullptr;
};

} // namespace refhost
