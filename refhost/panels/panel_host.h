// The reference host's user-interface side: the classic panels a module made, the version rule
// for mouse positions, and the colour picker's answers. A ServiceHost owns one; tests and the
// tool reach the panels through it.
//
// User-interface thread only.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/host/lwhost.h"
#include "refhost/panels/classic_panel.h"

namespace refhost {

// A colour as the picker hands it over, 0 .. 1 a component.
struct PickedColour {
    float red = 0.0f, green = 0.0f, blue = 0.0f;
};

// One call of the colour picker, as the module asked for it.
struct ColourRequest {
    std::string title;
    PickedColour start;
};

class PanelHost {
public:
    PanelHost() = default;
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;
    ~PanelHost();

    // --- Panels ------------------------------------------------------------------------------
    ClassicPanel* create(const char* title);
    // Frees a panel made by create (its controls go with it); unknown panels are ignored.
    void destroy(ClassicPanel* panel);
    // The panels alive, oldest first.
    std::vector<ClassicPanel*> panels() const;

    // Opens are refused (open answers 0) while set: a host that cannot show a window.
    void refuseOpens(bool refuse) { refuseOpens_ = refuse; }
    bool refusesOpens() const { return refuseOpens_; }
    // What a blocking open does while it "waits" for the user; null (the default) presses OK.
    void setBlockingDriver(std::function<void(ClassicPanel&)> driver) {
        blockingDriver_ = std::move(driver);
    }
    const std::function<void(ClassicPanel&)>& blockingDriver() const { return blockingDriver_; }

    // The host version whose rules the panels follow (the version "Product Info" reports).
    // From 8.5 on a control's mouse x/y are reported relative to its hot area, before that in
    // panel pixels.
    void setHostVersion(int major, int minor);
    bool mouseRelativeToHotArea() const { return mouseRelative_; }

    // --- Colour picker -----------------------------------------------------------------------
    // Queues the next answer: a colour, or nullopt for Cancel. With nothing queued the picker
    // is cancelled.
    void queueColour(std::optional<PickedColour> answer) { answers_.push_back(answer); }
    // What "Color Picker" does with a request of `version`: AFUNC_BADVERSION for a version other
    // than LWCOLORPICK_VERSION, AFUNC_BADLOCAL for null, else the next answer (result 1 and the
    // colour, or result 0) and AFUNC_OK.
    int pickColour(int version, LWColorPickLocal* local);
    const std::vector<ColourRequest>& colourRequests() const { return requests_; }

private:
    std::vector<std::unique_ptr<ClassicPanel>> panels_;
    bool refuseOpens_ = false;
    bool mouseRelative_ = true;
    std::function<void(ClassicPanel&)> blockingDriver_;
    std::deque<std::optional<PickedColour>> answers_;
    std::vector<ColourRequest> requests_;
};

} // namespace refhost
