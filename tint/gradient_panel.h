// The tint shader's gradient editor: a host panel with one strip on which the user edits the
// gradient. Opening it writes a snapshot of the shader to a file in the host's temporary folder;
// Cancel reads the snapshot back, and closing either way deletes it. Every edit asks the host to
// update the shader.
//
// Interface thread only, like the host's panels.
#pragma once

#include <string>

#include "framework/host/lwpanel.h"
#include "framework/host/lwtypes.h"

namespace varnix {

class TintShader;

// Fixed texts of the options function.
inline constexpr const char* couldNotOpenPanelMessage = "ERROR: Varnix: Couldn't open panel!";
inline constexpr const char* noTempFolderMessage =
    "ERROR: Varnix: The host names no temporary folder for the gradient snapshot!";
inline constexpr const char* noColourPickerMessage = "HandleColor: No color picker available!";

// The strip control.
inline constexpr const char* stripLabel = "Tint Colors";
inline constexpr int stripWidth = 268; // pixels
inline constexpr int stripHeight = 20;

// The snapshot file of a shader object at `shaderAddress`: "Varnix_Clipboard_<address in
// lower-case hex>.cfg" inside `tempFolder`, joined with the platform's separator (none added
// when the folder already ends in one).
std::string snapshotPathFor(const std::string& tempFolder, const void* shaderAddress);

class TintPanel {
public:
    TintPanel() = default;
    TintPanel(const TintPanel&) = delete;
    TintPanel& operator=(const TintPanel&) = delete;
    ~TintPanel() { destroy(); }

    // The shader's options function: builds the panel on first use, writes the snapshot and
    // opens the panel (with Cancel, mouse trapped, not blocking). Null on success; else the
    // message (valid until the next call): couldNotOpenPanelMessage when the host has no panel
    // or will not open it, noTempFolderMessage, or a message naming the snapshot file that could
    // not be written. On failure no snapshot file of this panel's is left behind, and nothing
    // the panel did not write (a file or link someone put at the name) is removed.
    LWError options(TintShader& shader);

    // Closes and destroys the host panel (no restore, no update: the shader is going) and
    // deletes a snapshot still on disk.
    void destroy();

    LWPanelID panel() const { return panel_; }
    LWControlID strip() const { return strip_; }
    // Empty while no snapshot exists.
    const std::string& snapshotPath() const { return snapshotPath_; }

private:
    void build(TintShader& shader);
    bool writeSnapshot();
    void readSnapshot();
    void removeSnapshot();
    void askForUpdate();

    // Callbacks of the host panel; each runs behind the module's callback boundary.
    static void onClose(LWPanelID panel, void* self);
    static void onKey(LWPanelID panel, void* self, int key);
    static void onOpen(LWPanelID panel, void* self);
    static void onStripEvent(LWControlID control, void* self);
    static void onStripDraw(LWControlID control, void* self, int drawMode);

    void stripEvent();
    void pickColour(std::size_t key);
    void drawNow();

    LWPanelID panel_ = nullptr;
    TintShader* shader_ = nullptr;
    std::string snapshotPath_;
    bool snapshotOwned_ = false; // the host wrote the file at snapshotPath_ for this panel
    LWControlID strip_ = nullptr;
    std::string title_;
    std::string error_;
    bool closingForDestruction_ = false;
};

} // namespace varnix
