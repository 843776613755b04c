// The reference host's XPanels: every live panel a plug-in made through "LWXPanel", and the
// function table handed out under that name.
//
// The table's create has no context, so it routes to the current XPanelHost, the most recently
// constructed one still alive (like MessageSink); with none alive, create answers null (a host
// that cannot make panels). The other functions take the panel itself; an ID that is not a live
// panel of the current host is recorded as a problem and ignored, so a plug-in's stale ID never
// reaches freed memory.
//
// Interface thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/host/lwxpanel.h"
#include "refhost/xpanels/xpanel_view.h"

namespace refhost {

class XPanelHost {
public:
    // The "LWXPanel" table; static, valid for the whole program.
    static const LWXPanelFuncs* table();
    // The current host, or null.
    static XPanelHost* current();

    XPanelHost();
    // Destroys every live panel (with its destroy notification) before it goes.
    ~XPanelHost();
    XPanelHost(const XPanelHost&) = delete;
    XPanelHost& operator=(const XPanelHost&) = delete;

    // Live panels in creation order.
    std::vector<XPanelView*> panels() const;
    // The live panel behind `id`, or null.
    XPanelView* find(LWXPanelID id) const;
    static LWXPanelID idOf(XPanelView* view) { return reinterpret_cast<LWXPanelID>(view); }

    // What post answers (1: OK, the default; 0: Cancel).
    void setPostAnswer(int answer) { postAnswer_ = answer; }
    int postAnswer() const { return postAnswer_; }

    // Table operations.
    XPanelView* create(int type, const LWXPanelControl* controls);
    // Closes the panel, calls its destroy notification with the panel's data and forgets it. The
    // panel's memory stays until this host goes, so a caller still inside one of its callbacks
    // does not touch freed memory.
    void destroy(XPanelView* view);
    void problem(std::string text) { problems_.push_back(std::move(text)); }
    // Misuse of the table: unknown panel IDs, bad panel types.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::vector<std::unique_ptr<XPanelView>> live_;
    std::vector<std::unique_ptr<XPanelView>> destroyed_;
    std::vector<std::string> problems_;
    XPanelHost* previous_ = nullptr;
    int postAnswer_ = 1;
};

} // namespace refhost
