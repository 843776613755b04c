#include "refhost/session/instancer_settings.h"

#include <string_view>

#include "framework/host/lwio.h"
#include "refhost/scene/four_cc.h"
#include "refhost/session/session_error.h"
#include "refhost/state/text_load_state.h"

namespace refhost {
namespace {

constexpr int kOldestListVersion = 1500;
constexpr int kNewestListVersion = 1604;
constexpr int kStringLimit = 1024; // bytes, terminator included, as the module reads them

// Reads values through the load state's own table, as a module does.
class Reader {
public:
    explicit Reader(const std::string& text) : state_(text), table_(*state_.state()) {}

    [[noreturn]] void fail(const std::string& reason) const {
        throw SessionError("line " + std::to_string(state_.line()) +
                           " of the plug-in data: " + reason);
    }

    LWID find(const LWBlockIdent* list) { return table_.findBlk(table_.readData, list); }
    void end() { table_.endBlk(table_.readData); }

    int i4(std::string_view what) {
        int value = 0;
        if (table_.readI4(table_.readData, &value, 1) != 1) fail(std::string(what) + " is missing");
        return value;
    }
    double fp(std::string_view what) {
        float value = 0.0f;
        if (table_.readFP(table_.readData, &value, 1) != 1) fail(std::string(what) + " is missing");
        return value;
    }
    Triple triple(std::string_view what) {
        float values[3] = {};
        if (table_.readFP(table_.readData, values, 3) != 3)
            fail(std::string(what) + " is cut short");
        return {values[0], values[1], values[2]};
    }
    std::string str(std::string_view what) {
        char buffer[kStringLimit] = {};
        const int length = table_.readStr(table_.readData, buffer, kStringLimit);
        if (length < 0 || length >= kStringLimit) fail(std::string(what) + " is damaged");
        return std::string(buffer, static_cast<std::size_t>(length));
    }
    ItemId item(std::string_view what) { return static_cast<ItemId>(i4(what)); }

    // An integer chunk: its "INTV" tag, then the value.
    int integerChunk(std::string_view chunk) {
        if (static_cast<LWID>(i4(chunk)) != fourCC("INTV"))
            fail("block \"" + std::string(chunk) + "\" does not hold an integer");
        return i4(chunk);
    }

private:
    TextLoadState state_;
    const LWLoadState& table_;
};

void readList(Reader& in, InstancerSettings& settings) {
    if (static_cast<LWID>(in.i4("the EMOB tag")) != fourCC("EMOB"))
        in.fail("block \"EMOB\" does not hold a list of objects to clone");
    const int version = in.i4("the EMOB version");
    if (version < kOldestListVersion || version > kNewestListVersion)
        in.fail("block \"EMOB\" has the unknown version " + std::to_string(version));
    const int count = in.i4("the EMOB count");
    if (count < 0) in.fail("block \"EMOB\" has the negative count " + std::to_string(count));
    settings.listVersion = version;
    settings.entries.clear();
    for (int i = 0; i < count; ++i) {
        InstancerEntry e;
        e.density = in.fp("Density");
        e.densityMap = in.str("Density Map");
        e.object = in.item("Object to Clone");
        if (version >= 1502) e.applyTransform = in.i4("Apply Transform");
        e.rotationType = in.i4("Rotation");
        e.rotationMax = in.triple("Maximum Rotation");
        e.rotationMin = in.triple("Minimum Rotation");
        if (version >= 1604) e.rotationStep = in.triple("Rotation Step");
        if (version >= 1600) e.target = in.item("Target Item");
        if (version >= 1601) e.orientation = in.i4("Orientation");
        e.scaleType = in.i4("Scaling");
        e.scaleMax = in.triple("Maximum Scale");
        e.scaleMin = in.triple("Minimum Scale");
        if (version >= 1501) e.scaleMap = in.str("Weight Map");
        settings.entries.push_back(std::move(e));
    }
}

} // namespace

std::string choiceLabel(std::span<const char* const> labels, int value) {
    if (value >= 0 && static_cast<std::size_t>(value) < labels.size()) return labels[value];
    return "unknown (" + std::to_string(value) + ")";
}

InstancerSettings decodeInstancerSettings(const std::string& savedText) {
    static const LWBlockIdent plug[] = {{fourCC("PLUG"), "PLUG"}, {0, nullptr}};
    static const LWBlockIdent chunks[] = {{fourCC("EMIT"), "EMIT"},
                                          {fourCC("EMOB"), "EMOB"},
                                          {fourCC("PREV"), "PREV"},
                                          {fourCC("SEED"), "SEED"},
                                          {0, nullptr}};
    Reader in(savedText);
    InstancerSettings settings;
    settings.entries.emplace_back();
    if (in.find(plug) == 0) in.fail("there is no \"PLUG\" block");
    while (LWID id = in.find(chunks)) {
        if (id == fourCC("EMIT")) settings.emitterType = in.integerChunk("EMIT");
        if (id == fourCC("PREV")) settings.previewType = in.integerChunk("PREV");
        if (id == fourCC("SEED")) settings.seed = in.integerChunk("SEED");
        if (id == fourCC("EMOB")) readList(in, settings);
        in.end();
    }
    in.end();
    return settings;
}

} // namespace refhost
