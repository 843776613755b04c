/*
 * Owns the panels made for a module and answers its colour requests in place of a user. Requests
 * are recorded in order, and prepared answers are used up from the front of a queue, one a
 * request.
 */
#include "refhost/panels/panel_host.h"

#include <algorithm>

#include "framework/host/lwmodule.h"

namespace refhost {

PanelHost::~PanelHost() = default;

ClassicPanel* PanelHost::create(const char* title) {
    // Held by unique_ptr so that a panel's address, which is also its id, survives growth of the
    // vector.
    panels_.push_back(std::make_unique<ClassicPanel>(*this, title ? title : ""));
    return panels_.back().get();
}

void PanelHost::destroy(ClassicPanel* panel) {
    auto it = std::find_if(panels_.begin(), panels_.end(),
                           [panel](const auto& p) { return p.get() == panel; });
    // A null or unknown pointer matches no entry and is ignored.
    if (it != panels_.end()) panels_.erase(it);
}

std::vector<ClassicPanel*> PanelHost::panels() const {
    std::vector<ClassicPanel*> out;
    for (const auto& p : panels_)
        out.push_back(p.get());
    return out;
}

void PanelHost::setHostVersion(int major, int minor) {
    // True for 8.5, 8.6 and 9.0; false for 8.4 and 7.9.
    mouseRelative_ = major > 8 || (major == 8 && minor >= 5);
}

int PanelHost::pickColour(int version, LWColorPickLocal* local) {
    if (version != LWCOLORPICK_VERSION) return AFUNC_BADVERSION;
    if (!local) return AFUNC_BADLOCAL;
    // Recorded before the answer overwrites the colour the module passed in.
    requests_.push_back(
        {local->title ? local->title : "", {local->red, local->green, local->blue}});
    std::optional<PickedColour> answer;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    if (answer) {
        local->red = answer->red;
        local->green = answer->green;
        local->blue = answer->blue;
        local->result = 1;
    } else {
        // No answer queued counts as a cancel: the colour is left alone and the call still returns
        // AFUNC_OK.
        local->result = 0;
    }
    return AFUNC_OK;
}

} // namespace refhost
