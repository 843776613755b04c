#include "refhost/session/tint_panel_session.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>

#include "framework/host/lwhandler.h"
#include "framework/host/lwpanel.h"
#include "refhost/formats/file_output.h"
#include "refhost/formats/lwo2_surface.h"
#include "refhost/formats/lwo2_writer.h"
#include "refhost/panels/classic_panel.h"
#include "refhost/panels/panel_host.h"
#include "refhost/session/instancer_settings.h"
#include "refhost/session/session_error.h"
#include "refhost/state/binary_load_state.h"
#include "refhost/state/binary_save_state.h"

namespace refhost {

namespace {

// Pixels around a key column within which a click picks the key (the editor's rule).
constexpr int kPickDistance = 5;

// ---- Op texts -----------------------------------------------------------------------------

[[noreturn]] void badOp(const std::string& text, const std::string& why) {
    throw SessionError("key operation \"" + text + "\": " + why);
}

double positionArg(const std::string& text, const std::string& word) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        badOp(text, "\"" + word + "\" is not a number");
    if (value < 0.0 || value > 1.0) badOp(text, "position " + word + " is outside 0 .. 1");
    return value;
}

std::size_t keyArg(const std::string& text, const std::string& word) {
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        badOp(text, "\"" + word + "\" is not a key number (0, 1, 2, ...)");
    return value;
}

std::array<float, 3> colourArg(const std::string& text, const std::string& word) {
    unsigned value = 0;
    const bool hex = word.size() == 7 && word[0] == '#';
    const auto [end, ec] = hex ? std::from_chars(word.data() + 1, word.data() + 7, value, 16)
                               : std::from_chars_result{word.data(), std::errc::invalid_argument};
    if (!hex || ec != std::errc() || end != word.data() + 7)
        badOp(text, "\"" + word + "\" is not a colour (#rrggbb)");
    const auto channel = [value](int shift) {
        return static_cast<float>((value >> shift) & 0xFFu) / 255.0f;
    };
    return {channel(16), channel(8), channel(0)};
}

// ---- The surface and its shader block -------------------------------------------------------

struct TintTarget {
    std::shared_ptr<ObjectMesh> mesh;
    Surface* surface = nullptr;
    TextureBlock* block = nullptr;
    std::string objectFile; // as the scene names it; empty for a built object
    std::string place;      // "scene.lws: object \"Ball\" (ball.lwo): surface \"Skin\""
};

TintTarget findTarget(HostSession& session, const std::string& surfaceName,
                      const std::string& object) {
    struct Candidate {
        std::shared_ptr<ObjectMesh> mesh;
        std::string item, file;
    };
    std::vector<Candidate> found;
    std::set<const ObjectMesh*> seen;
    for (const auto& item : session.scene().items(ItemType::Object)) {
        const auto& mesh = item->object.mesh;
        if (!mesh) continue;
        if (!object.empty() && item->name != object && item->object.filePath != object) continue;
        bool has = false;
        for (const Surface& s : mesh->surfaces)
            has = has || s.name == surfaceName;
        if (has && seen.insert(mesh.get()).second)
            found.push_back({mesh, item->name, item->object.filePath});
    }
    const std::string where = session.sceneFile() + ": surface \"" + surfaceName + "\"";
    if (found.empty())
        throw SessionError(where + ": no object" +
                           (object.empty() ? std::string() : " named \"" + object + "\"") +
                           " has a surface of that name");
    if (found.size() > 1) {
        std::string names;
        for (const Candidate& c : found)
            names += (names.empty() ? "" : ", ") + ("\"" + c.item + "\"") +
                     (c.file.empty() ? "" : " (" + c.file + ")");
        throw SessionError(where + ": found in several objects: " + names +
                           "; name the object meant");
    }
    TintTarget t;
    t.mesh = found[0].mesh;
    t.objectFile = found[0].file;
    t.place = session.sceneFile() + ": object \"" + found[0].item + "\"" +
              (t.objectFile.empty() ? "" : " (" + t.objectFile + ")") + ": surface \"" +
              surfaceName + "\"";
    for (Surface& s : t.mesh->surfaces) {
        if (s.name != surfaceName) continue;
        for (TextureBlock& block : s.blocks) {
            std::string server;
            std::vector<std::uint8_t> data;
            if (lwo2::shaderFunction(block, server, data) && server == kVarnixServerName) {
                t.surface = &s;
                t.block = &block;
                return t;
            }
        }
    }
    throw SessionError(t.place + ": has no Varnix tint shader");
}

// ---- The open editor -------------------------------------------------------------------------

// The tint shader of a surface with its editor open in the session's host.
class OpenEditor {
public:
    OpenEditor(HostSession& session, const TintTarget& target)
        : session_(session), target_(target) {
        std::string server;
        std::vector<std::uint8_t> data;
        lwo2::shaderFunction(*target.block, server, data);
        if (!session.serves(LWSHADER_HCLASS, server))
            throw SessionError(target.place + ": the module offers no shader \"" + server + "\"");
        try {
            instance_ = session.server(LWSHADER_HCLASS, server).create(target.surface);
            BinaryLoadState state(std::string(data.begin(), data.end()));
            if (const LWError error = instance_.load(state.state()))
                throw SessionError(target.place + ": the shader's settings do not load: " + error);
            LWInterface ui =
                session.module().activateInterface(LWSHADER_ICLASS, server, LWINTERFACE_VERSION,
                                                   ServiceHost::globalFunc(), instance_.get());
            if (!ui.options) throw SessionError(target.place + ": the shader has no editor");
            const std::size_t panelsBefore = session.host().panels().panels().size();
            if (const LWError error = ui.options(instance_.get()))
                throw SessionError(target.place + ": " + error);
            const auto panels = session.host().panels().panels();
            if (panels.size() <= panelsBefore || panels.back()->controls().empty())
                throw SessionError(target.place + ": the editor made no strip");
            panel_ = panels.back();
        } catch (const SessionError&) {
            throw;
        } catch (const std::exception& e) {
            throw SessionError(target.place + ": " + e.what());
        }
        messagesSeen_ = session.messages().messages().size();
    }

    ClassicPanel& panel() { return *panel_; }
    const PanelControl& strip() const { return *panel_->controls().front(); }

    // The keys as the shader would save them now.
    std::vector<TintKeyRecord> keys() {
        const std::vector<std::uint8_t> data = savedData();
        auto keys = tintKeysOf(data);
        if (!keys) throw SessionError(target_.place + ": the shader saved a damaged gradient");
        return *keys;
    }

    std::vector<std::uint8_t> savedData() {
        BinarySaveState state;
        if (const LWError error = instance_.save(state.state()))
            throw SessionError(target_.place + ": the shader does not save: " + error);
        const std::string& bytes = state.finish();
        if (!state.ok()) throw SessionError(target_.place + ": " + state.error());
        return {bytes.begin(), bytes.end()};
    }

    int column(double position) const {
        const int w = strip().hotW;
        return strip().hotX + static_cast<int>((w - 1) * position + 0.5);
    }
    int top() const { return strip().hotY; }
    int middle() const { return strip().hotY + strip().hotH / 2; }
    int bottom() const { return strip().hotY + strip().hotH - 1; }

    // A module message shown since the last check becomes the failure of `what`.
    void checkMessages(const std::string& what) {
        const auto messages = session_.messages().messages();
        for (std::size_t i = messagesSeen_; i < messages.size(); ++i) {
            const CapturedMessage& m = messages[i];
            const std::string text = m.line2.empty() ? m.line1 : m.line1 + " " + m.line2;
            messagesSeen_ = messages.size();
            throw SessionError(target_.place + ": " + what + ": " + text);
        }
    }

private:
    HostSession& session_;
    const TintTarget& target_;
    Instance instance_;
    ClassicPanel* panel_ = nullptr;
    std::size_t messagesSeen_ = 0;
};

struct EditorSession {
    EditorSession(const std::filesystem::path& scene, const std::string& surface,
                  const TintPanelOptions& options)
        : session(loadScene(scene, options.session), scene.string(), options.session) {
        target = findTarget(session, surface, options.object);
        editor = std::make_unique<OpenEditor>(session, target);
    }
    HostSession session;
    TintTarget target;
    std::unique_ptr<OpenEditor> editor; // goes before the session
};

// ---- Edits as presses and drags ------------------------------------------------------------

std::string keyName(std::size_t key, const std::vector<TintKeyRecord>& keys) {
    std::ostringstream s;
    s << "key " << key << " (at " << keys[key].position << ")";
    return s.str();
}

// Key `key` must exist and be the one a click on its column picks.
void checkPickable(const std::vector<TintKeyRecord>& keys, std::size_t key, const OpenEditor& e,
                   const std::string& what) {
    if (key >= keys.size())
        throw SessionError(what + ": there is no key " + std::to_string(key) +
                           " (the gradient has " + std::to_string(keys.size()) + " keys, 0 to " +
                           std::to_string(keys.size() - 1) + ")");
    for (std::size_t j = 0; j < key; ++j)
        if (e.column(keys[j].position) == e.column(keys[key].position))
            throw SessionError(what + ": " + keyName(key, keys) + " shares its strip column with " +
                               keyName(j, keys) + " and cannot be clicked apart from it");
}

void checkInner(const std::vector<TintKeyRecord>& keys, std::size_t key, const std::string& what) {
    if (key == 0 || key + 1 == keys.size())
        throw SessionError(what + ": " + keyName(key, keys) +
                           " is an end key; the end keys never move and cannot be deleted");
}

void click(ClassicPanel& panel, int x, int y, int qualifiers = 0) {
    panel.press(x, y, qualifiers);
    panel.release();
}

void applyOp(OpenEditor& e, PanelHost& host, const TintGradientOp& op, const std::string& what) {
    ClassicPanel& panel = e.panel();
    const std::vector<TintKeyRecord> keys = e.keys();
    using Kind = TintGradientOp::Kind;
    switch (op.kind) {
    case Kind::Insert: {
        const int x = e.column(op.position);
        for (std::size_t j = 0; j < keys.size(); ++j)
            if (std::abs(e.column(keys[j].position) - x) <= kPickDistance)
                throw SessionError(what + ": the click would pick " + keyName(j, keys) +
                                   ", which is within " + std::to_string(kPickDistance) +
                                   " pixels; choose a position further from it");
        click(panel, x, e.middle());
        // A click inserts at its pixel (x / (W - 1)); a typed position is meant exactly, so the
        // new key is then dragged where it is, which puts it on the strip's 0.01 grid as every
        // drag does.
        const std::vector<TintKeyRecord> inserted = e.keys();
        std::size_t added = 0;
        while (added < keys.size() && inserted[added].position == keys[added].position)
            ++added;
        if (added + 1 < inserted.size()) {
            panel.press(x, e.top());
            panel.drag(x, e.top());
            panel.release();
        }
        if (op.colour) {
            host.queueColour(PickedColour{(*op.colour)[0], (*op.colour)[1], (*op.colour)[2]});
            click(panel, x, e.bottom());
        }
        break;
    }
    case Kind::Move:
        checkPickable(keys, op.key, e, what);
        checkInner(keys, op.key, what);
        panel.press(e.column(keys[op.key].position), e.top());
        panel.drag(e.column(op.position), e.top());
        panel.release();
        break;
    case Kind::Delete:
        checkPickable(keys, op.key, e, what);
        checkInner(keys, op.key, what);
        click(panel, e.column(keys[op.key].position), e.top(), IQ_SHIFT);
        break;
    case Kind::Colour:
        checkPickable(keys, op.key, e, what);
        host.queueColour(PickedColour{(*op.colour)[0], (*op.colour)[1], (*op.colour)[2]});
        click(panel, e.column(keys[op.key].position), e.bottom());
        break;
    case Kind::Copy:
        checkPickable(keys, op.key, e, what);
        checkPickable(keys, op.toKey, e, what);
        click(panel, e.column(keys[op.key].position), e.top()); // selects it, moves nothing
        click(panel, e.column(keys[op.toKey].position), e.bottom(), IQ_SHIFT);
        break;
    }
    e.checkMessages(what);
}

std::string opText(const TintGradientOp& op) {
    using Kind = TintGradientOp::Kind;
    std::ostringstream s;
    switch (op.kind) {
    case Kind::Insert:
        s << "insert " << op.position;
        break;
    case Kind::Move:
        s << "move " << op.key << " " << op.position;
        break;
    case Kind::Delete:
        s << "delete " << op.key;
        break;
    case Kind::Colour:
        s << "colour " << op.key;
        break;
    case Kind::Copy:
        s << "copy " << op.key << " " << op.toKey;
        break;
    }
    return s.str();
}

} // namespace

TintGradientOp parseTintGradientOp(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.empty()) badOp(text, "empty; use insert, move, delete, colour or copy");
    const std::string& verb = words[0];
    const auto want = [&](std::size_t min, std::size_t max, const char* form) {
        if (words.size() < min || words.size() > max)
            badOp(text, std::string("use \"") + form + "\"");
    };
    TintGradientOp op;
    using Kind = TintGradientOp::Kind;
    if (verb == "insert") {
        want(2, 3, "insert POSITION [#rrggbb]");
        op.kind = Kind::Insert;
        op.position = positionArg(text, words[1]);
        if (words.size() == 3) op.colour = colourArg(text, words[2]);
    } else if (verb == "move") {
        want(3, 3, "move KEY POSITION");
        op.kind = Kind::Move;
        op.key = keyArg(text, words[1]);
        op.position = positionArg(text, words[2]);
    } else if (verb == "delete") {
        want(2, 2, "delete KEY");
        op.kind = Kind::Delete;
        op.key = keyArg(text, words[1]);
    } else if (verb == "colour" || verb == "color") {
        want(3, 3, "colour KEY #rrggbb");
        op.kind = Kind::Colour;
        op.key = keyArg(text, words[1]);
        op.colour = colourArg(text, words[2]);
    } else if (verb == "copy") {
        want(3, 3, "copy FROM-KEY TO-KEY");
        op.kind = Kind::Copy;
        op.key = keyArg(text, words[1]);
        op.toKey = keyArg(text, words[2]);
    } else {
        badOp(text, "unknown operation \"" + verb + "\"; use insert, move, delete, colour or copy");
    }
    return op;
}

void drawTintStrip(const std::filesystem::path& scene, const std::string& surface,
                   const std::filesystem::path& png, const TintPanelOptions& options) {
    EditorSession s(scene, surface, options);
    ClassicPanel& panel = s.editor->panel();
    panel.draw(DR_REFRESH);
    s.editor->checkMessages("drawing the strip");
    const PanelControl& strip = s.editor->strip();
    PanelCanvas picture = panel.canvas();
    if (!options.wholePanel) {
        picture = PanelCanvas(strip.hotW, strip.hotH);
        picture.copyFrom(panel.canvas(), strip.hotX, strip.hotY, 0, 0, strip.hotW, strip.hotH);
    }
    writeFileReplacing(png, picture.encodePng());
    panel.clickOk();
}

std::vector<TintKeyRecord> editTintGradient(const std::filesystem::path& scene,
                                            const std::string& surface,
                                            const std::vector<TintGradientOp>& ops,
                                            const std::filesystem::path& output,
                                            const TintPanelOptions& options) {
    EditorSession s(scene, surface, options);
    const TintTarget& target = s.target;
    if (!target.objectFile.empty()) {
        std::error_code ec;
        std::filesystem::path source;
        try {
            source = contentDirectoryOf(options.session, scene).resolve(target.objectFile);
        } catch (const std::exception&) {
            // Not found again: it cannot be the output then.
        }
        if (!source.empty() && std::filesystem::equivalent(source, output, ec))
            throw SessionError(target.place + ": " + output.string() +
                               " is the scene's own object file; write the edit elsewhere");
    }
    for (std::size_t i = 0; i < ops.size(); ++i)
        applyOp(*s.editor, s.session.host().panels(), ops[i],
                target.place + ": operation " + std::to_string(i + 1) + " (" + opText(ops[i]) +
                    ")");
    s.editor->panel().clickOk();
    s.editor->checkMessages("closing the editor");
    const std::vector<std::uint8_t> data = s.editor->savedData();
    const std::vector<TintKeyRecord> keys = s.editor->keys();
    try {
        lwo2::replaceShaderFunction(*target.block, data);
    } catch (const std::length_error&) {
        throw SessionError(target.place + ": the edited gradient is too large for a shader block");
    }
    saveLwo2(*target.mesh, output);
    return keys;
}

} // namespace refhost
