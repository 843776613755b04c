// The tint shader's gradient editor driven as a user drives it: the strip drawn to a picture,
// and keys inserted, moved, deleted and recoloured through presses and drags on the strip, with
// the edited object file written out. The tool only parses arguments.
//
// The surface is looked up in the scene's objects by name; when several object files have a
// surface of that name, TintPanelOptions::object names the one meant (or the call refuses and
// lists them). The shader is the first "Varnix" shader block of the surface.
//
// Every failure throws SessionError naming the scene or object file and the surface (FormatError
// for files that cannot be read or written); nothing is written then.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "refhost/session/host_session.h"
#include "refhost/session/tint_gradient_record.h"

namespace refhost {

struct TintPanelOptions {
    SessionOptions session; // session.tempDirectory: where the editor keeps its snapshot
    // The object whose surface is meant: an object item's name or its file as the scene names it.
    // Empty: the surface name must belong to one object file only.
    std::string object;
    // drawTintStrip: the whole panel (title row, label, buttons) instead of the strip alone.
    bool wholePanel = false;
};

// One edit of the strip, as a user makes it. Keys are counted from 0 in gradient order.
struct TintGradientOp {
    enum class Kind {
        Insert, // a click at `position` away from every key; with `colour`, then picked for it
        Move,   // drag key `key` (not an end key) to `position`
        Delete, // qualifier click on the top of key `key` (not an end key)
        Colour, // click on the bottom of key `key`, the picker answering `colour`
        Copy,   // select key `key`, then qualifier click on the bottom of key `toKey`
    };
    Kind kind = Kind::Insert;
    double position = 0.0; // 0 .. 1
    std::size_t key = 0;
    std::size_t toKey = 0;
    std::optional<std::array<float, 3>> colour; // 0 .. 1
};

// Parses "insert 0.5", "insert 0.5 #ff8000", "move 2 0.4", "delete 2", "colour 1 #00ff00" (or
// "color"), "copy 1 3". Throws SessionError quoting the text and saying what is wrong.
TintGradientOp parseTintGradientOp(const std::string& text);

// Opens the editor of the surface's tint shader, draws it and writes the strip (or the whole
// panel) as a PNG to `png` (replaced in one rename), then closes the editor with OK.
void drawTintStrip(const std::filesystem::path& scene, const std::string& surface,
                   const std::filesystem::path& png, const TintPanelOptions& options);

// Opens the editor, applies `ops` in order as mouse events on the strip, closes with OK, saves
// the shader back into its shader block and writes the edited object file (LWO2) to `output`
// (replaced in one rename; never the scene's own object file). Answers the keys as saved.
std::vector<TintKeyRecord> editTintGradient(const std::filesystem::path& scene,
                                            const std::string& surface,
                                            const std::vector<TintGradientOp>& ops,
                                            const std::filesystem::path& output,
                                            const TintPanelOptions& options);

} // namespace refhost
