#include "tint/gradient_panel.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "framework/callback_guard.h"
#include "framework/host/lwhandler.h"
#include "framework/host/lwhost.h"
#include "framework/host/lwio.h"
#include "framework/host_services.h"
#include "framework/plugin_exception.h"
#include "tint/strip_drawing.h"
#include "tint/strip_events.h"
#include "tint/tint_shader.h"

namespace varnix {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

StripGeometry hotAreaOf(const LWPanelFuncs& funcs, LWControlID control) {
    StripGeometry g;
    funcs.ctlGet(control, CTL_HOTX, &g.x0);
    funcs.ctlGet(control, CTL_HOTY, &g.y0);
    funcs.ctlGet(control, CTL_HOTW, &g.width);
    funcs.ctlGet(control, CTL_HOTH, &g.height);
    return g;
}

// From host version 8.5 on, controls report the mouse relative to their hot area.
bool mouseRelativeToHotArea() {
    const HostServices& s = hostServices;
    return s.majorVersion > 8 || (s.majorVersion == 8 && s.minorVersion >= 5);
}

bool fileExists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

} // namespace

std::string snapshotPathFor(const std::string& tempFolder, const void* shaderAddress) {
    char hex[2 * sizeof(std::uintptr_t) + 1] = {};
    const auto address = reinterpret_cast<std::uintptr_t>(shaderAddress);
    std::to_chars(hex, hex + sizeof hex - 1, address, 16);
    std::string path = tempFolder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += kSeparator;
    return path + "Varnix_Clipboard_" + hex + ".cfg";
}

LWError TintPanel::options(TintShader& shader) {
    const HostServices& s = hostServices;
    if (!panel_) build(shader);
    if (!panel_) return couldNotOpenPanelMessage;

    const char* temp = s.dirInfo ? s.dirInfo(LWDIR_TEMP) : nullptr;
    if (!temp || !*temp) return noTempFolderMessage;
    const std::string path = snapshotPathFor(temp, &shader);
    snapshotPath_ = path;
    if (!writeSnapshot()) {
        removeSnapshot();
        error_ = "ERROR: Varnix: Couldn't write the snapshot file " + path + "!";
        return error_.c_str();
    }
    if (!s.panelFuncs->open(panel_, PANF_CANCEL | PANF_MOUSETRAP)) {
        removeSnapshot();
        return couldNotOpenPanelMessage;
    }
    return nullptr;
}

void TintPanel::build(TintShader& shader) {
    const HostServices& s = hostServices;
    if (!s.panelFuncs) return;
    const LWPanelFuncs& f = *s.panelFuncs;
    const char* surface = s.surfaceFuncs && s.surfaceFuncs->name
                              ? s.surfaceFuncs->name(shader.tintedSurface())
                              : nullptr;
    title_ = std::string("Varnix by Ostrel Digital - ") + (surface ? surface : "");
    LWPanelID panel = f.create(title_.c_str());
    if (!panel) return;

    void* self = this;
    LWPanHookFunc* close = &TintPanel::onClose;
    LWPanKeyFunc* keys = &TintPanel::onKey;
    LWPanHookFunc* open = &TintPanel::onOpen;
    f.set(panel, PAN_USERDATA, &self);
    f.set(panel, PAN_USERCLOSE, &close);
    f.set(panel, PAN_USERKEYS, &keys);
    f.set(panel, PAN_USEROPEN, &open);

    const LWPanControlDesc desc{LWT_AREA, stripWidth, stripHeight, nullptr};
    LWControlID strip = f.addControl(panel, LWCTL_DRAG_AREA, &desc, stripLabel);
    if (!strip) {
        // A panel without its strip edits nothing: do without it.
        f.destroy(panel);
        return;
    }
    LWCtlDrawFunc* draw = &TintPanel::onStripDraw;
    LWCtlEventFunc* event = &TintPanel::onStripEvent;
    f.ctlSet(strip, CTL_USERDATA, &self);
    f.ctlSet(strip, CTL_USERDRAW, &draw);
    f.ctlSet(strip, CTL_USEREVENT, &event);
    panel_ = panel;
    strip_ = strip;
    shader_ = &shader;
}

bool TintPanel::writeSnapshot() {
    const LWFileIOFuncs* io = hostServices.fileIO;
    if (!io || snapshotPath_.empty()) return false;
    LWSaveState* state = io->openSave(snapshotPath_.c_str(), LWIO_SCENE);
    // Refused (a folder that takes no files, a planted link at the name): nothing there is ours.
    if (!state) return false;
    snapshotOwned_ = true;
    const LWError error = shader_->save(state);
    io->closeSave(state);
    // The host writes the file when the state closes; only a file that is there can restore.
    return !error && fileExists(snapshotPath_);
}

void TintPanel::readSnapshot() {
    const LWFileIOFuncs* io = hostServices.fileIO;
    if (!io || snapshotPath_.empty()) return;
    LWLoadState* state = io->openLoad(snapshotPath_.c_str(), LWIO_SCENE);
    if (!state) return;
    shader_->load(state);
    io->closeLoad(state);
    if (panel_ && hostServices.panelFuncs) hostServices.panelFuncs->draw(panel_, DR_REFRESH);
}

void TintPanel::removeSnapshot() {
    if (snapshotOwned_ && !snapshotPath_.empty()) std::remove(snapshotPath_.c_str());
    snapshotOwned_ = false;
    snapshotPath_.clear();
}

void TintPanel::askForUpdate() {
    if (hostServices.instUpdate && shader_)
        hostServices.instUpdate(LWSHADER_HCLASS, static_cast<LWPPlugin*>(shader_));
}

void TintPanel::destroy() {
    if (!panel_) return;
    if (const LWPanelFuncs* f = hostServices.panelFuncs) {
        closingForDestruction_ = true;
        f->close(panel_);
        f->destroy(panel_);
    }
    removeSnapshot();
    panel_ = nullptr;
    strip_ = nullptr;
}

void TintPanel::onClose(LWPanelID panel, void* self) {
    guardCallback([&] {
        auto* p = static_cast<TintPanel*>(self);
        if (!p->closingForDestruction_) {
            int result = 1;
            hostServices.panelFuncs->get(panel, PAN_RESULT, &result);
            if (result == 0) p->readSnapshot();
        }
        p->removeSnapshot();
        if (!p->closingForDestruction_) p->askForUpdate();
    });
}

void TintPanel::onKey(LWPanelID, void*, int) {}

void TintPanel::onOpen(LWPanelID, void*) {}

void TintPanel::onStripEvent(LWControlID, void* self) {
    guardCallback([&] {
        auto* p = static_cast<TintPanel*>(self);
        p->stripEvent();
        p->askForUpdate();
    });
}

void TintPanel::onStripDraw(LWControlID, void* self, int /*drawMode*/) {
    guardCallback([&] { static_cast<TintPanel*>(self)->drawNow(); });
}

void TintPanel::stripEvent() {
    const LWPanelFuncs& f = *hostServices.panelFuncs;
    LWAreaValue value{};
    int mouseX = 0, qualifiers = 0;
    f.ctlGet(strip_, CTL_VALUE, &value);
    f.ctlGet(strip_, CTL_MOUSEX, &mouseX);
    f.get(panel_, PAN_QUALIFIERS, &qualifiers);
    const StripGeometry strip = hotAreaOf(f, strip_);
    if (mouseRelativeToHotArea()) mouseX += strip.x0;
    const StripEvent event{value.x, value.y, value.dragging != 0, mouseX,
                           (qualifiers & IQ_ANY) != 0};
    if (const auto key = applyStripEvent(shader_->gradient(), strip, event)) pickColour(*key);
    f.ctlDraw(strip_, DR_REFRESH);
}

void TintPanel::pickColour(std::size_t key) {
    LWColorActivateFunc* picker = hostServices.colorPicker;
    if (!picker) throw PluginException(noColourPickerMessage);
    TintColour& colour = shader_->gradient().keys.at(key).colour;
    LWColorPickLocal request{};
    request.title = "Color";
    request.red = static_cast<float>(colour[0]);
    request.green = static_cast<float>(colour[1]);
    request.blue = static_cast<float>(colour[2]);
    request.hotFunc = nullptr;
    if (picker(LWCOLORPICK_VERSION, &request) == 0 && request.result >= 1)
        colour = {request.red, request.green, request.blue};
}

void TintPanel::drawNow() {
    const HostServices& s = hostServices;
    if (!s.panelFuncs || !s.rasterFuncs || !strip_) return;
    drawStrip(shader_->gradient(), hotAreaOf(*s.panelFuncs, strip_), panel_, *s.rasterFuncs,
              s.panelFuncs->drawFuncs);
}

} // namespace varnix
