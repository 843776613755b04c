#include "refhost/xpanels/xpanel_host.h"

#include <algorithm>

namespace refhost {

namespace {

XPanelHost* currentHost = nullptr;

// The live panel behind `id` in the current host, or null (recorded as a problem).
XPanelView* live(LWXPanelID id, const char* operation) {
    XPanelHost* host = XPanelHost::current();
    if (!host) return nullptr;
    XPanelView* view = host->find(id);
    if (!view) host->problem(std::string(operation) + " of a panel that does not exist");
    return view;
}

LWXPanelID create(int type, LWXPanelControl* controls) {
    XPanelHost* host = XPanelHost::current();
    return host ? XPanelHost::idOf(host->create(type, controls)) : nullptr;
}

void destroy(LWXPanelID panel) {
    if (XPanelView* view = live(panel, "destroy")) XPanelHost::current()->destroy(view);
}

void describe(LWXPanelID panel, LWXPanelDataDesc* data, LWXPanelGetFunc* get,
              LWXPanelSetFunc* set) {
    if (XPanelView* view = live(panel, "describe")) view->describe(data, get, set);
}

void hint(LWXPanelID panel, unsigned int id, LWXPanelHint* hints) {
    if (XPanelView* view = live(panel, "hint")) view->applyHints(id, hints);
}

void* getData(LWXPanelID panel, unsigned int id) {
    XPanelView* view = live(panel, "getData");
    return view ? view->data(id) : nullptr;
}

void setData(LWXPanelID panel, unsigned int id, void* data) {
    if (XPanelView* view = live(panel, "setData")) view->setData(id, data);
}

void formSet(LWXPanelID panel, unsigned int vid, void* value) {
    if (XPanelView* view = live(panel, "formSet")) view->formSet(vid, value);
}

void* formGet(LWXPanelID panel, unsigned int vid) {
    XPanelView* view = live(panel, "formGet");
    return view ? view->formGet(vid) : nullptr;
}

void viewInst(LWXPanelID panel, void* inst) {
    if (XPanelView* view = live(panel, "viewInst")) view->setInstance(inst);
}

void viewRefresh(LWXPanelID panel) {
    if (XPanelView* view = live(panel, "viewRefresh")) view->refresh();
}

int open(LWXPanelID panel) {
    XPanelView* view = live(panel, "open");
    if (!view) return 0;
    view->setOpen(true);
    view->rereadAll();
    return 1;
}

// A posted panel is shown and answered at once, as the host's user would (setPostAnswer).
int post(LWXPanelID panel) {
    XPanelView* view = live(panel, "post");
    if (!view) return 0;
    view->rereadAll();
    return XPanelHost::current()->postAnswer();
}

void close(LWXPanelID panel) {
    if (XPanelView* view = live(panel, "close")) view->setOpen(false);
}

const LWXPanelFuncs kTable{
    1,      create,   destroy,  describe, hint, getData, setData, formSet,
    formGet, viewInst, viewRefresh, post,  open, close,
};

} // namespace

const LWXPanelFuncs* XPanelHost::table() {
    return &kTable;
}

XPanelHost* XPanelHost::current() {
    return currentHost;
}

XPanelHost::XPanelHost() : previous_(currentHost) {
    currentHost = this;
}

XPanelHost::~XPanelHost() {
    while (!live_.empty()) destroy(live_.back().get());
    currentHost = previous_;
}

std::vector<XPanelView*> XPanelHost::panels() const {
    std::vector<XPanelView*> views;
    for (const auto& view : live_) views.push_back(view.get());
    return views;
}

XPanelView* XPanelHost::find(LWXPanelID id) const {
    const auto found = std::find_if(live_.begin(), live_.end(), [id](const auto& view) {
        return idOf(view.get()) == id;
    });
    return found == live_.end() ? nullptr : found->get();
}

XPanelView* XPanelHost::create(int type, const LWXPanelControl* controls) {
    if (type != LWXP_VIEW && type != LWXP_FORM) {
        problem("create of a panel of unknown type " + std::to_string(type));
        return nullptr;
    }
    live_.push_back(std::make_unique<XPanelView>(type, controls));
    return live_.back().get();
}

void XPanelHost::destroy(XPanelView* view) {
    const auto found = std::find_if(live_.begin(), live_.end(),
                                    [view](const auto& v) { return v.get() == view; });
    if (found == live_.end()) return;
    std::unique_ptr<XPanelView> owned = std::move(*found);
    live_.erase(found);
    owned->setOpen(false);
    XPanelView& gone = *owned;
    destroyed_.push_back(std::move(owned));
    // After it left the live list: the notification may destroy other panels, not this one twice.
    if (gone.destroyNotify()) gone.destroyNotify()(gone.data(0));
}

} // namespace refhost
