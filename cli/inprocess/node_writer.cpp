/*
 * Turns instance rows into CSV or JSON text one at a time, so no more than the current row is held
 * as text. The constructor fixes the format and, for CSV, writes the header; write appends one
 * row, and finish closes the output and must follow the last row. The header and write list the
 * columns separately, so a column added to one needs the same place in the other. For JSON, a
 * first-row flag decides which bracket or comma comes next.
 */
#include "cli/inprocess/node_writer.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

#include "refhost/formats/number_text.h"

namespace cli {

namespace {

// Matrices as floats (9 significant digits round-trip a float), and the position, rotation and
// scale made from them at that precision; the random value and the time as doubles (17 digits
// round-trip a double).
constexpr int kFloatDigits = 9;
constexpr int kDoubleDigits = 17;

// A number as JSON, or null when not finite.
nlohmann::ordered_json jsonNumber(double value) {
    return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

// Floats widen to double unrounded, so 0.1f comes out as 0.10000000149011612 here but as
// 0.100000001 in CSV; both read back to the same float.
template <class Values> nlohmann::ordered_json jsonArray(const Values& values) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (double v : values)
        out.push_back(jsonNumber(v));
    return out;
}

// `text` with `prefix` before every line: one element of an array as dump(2) nests it.
std::string indented(const std::string& text, const std::string& prefix) {
    std::string out = prefix;
    for (char c : text) {
        out += c;
        // The JSON dump escapes line breaks inside strings, so a line break met here is layout and
        // the prefix never lands inside a value.
        if (c == '\n') out += prefix;
    }
    return out;
}

std::string decimal(std::size_t value) {
    // A 64-bit value needs at most 20 digits. to_chars adds no terminator, so the returned end
    // sets the length, and it ignores the locale, which could make a stream group digits.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace

std::string hexSource(std::uintptr_t value) {
    char text[24] = "0x";
    char* end = std::to_chars(text + 2, text + sizeof text, value, 16).ptr;
    // to_chars writes lower-case digits; starting after the prefix keeps its x lower-case. 255
    // becomes 0xff, then 0xFF, and zero gives 0x0, without padding.
    for (char* c = text + 2; c != end; ++c)
        if (*c >= 'a' && *c <= 'f') *c = static_cast<char>(*c - 'a' + 'A');
    return std::string(text, end);
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

NodeWriter::NodeWriter(Format format, std::ostream& out, Axes axes)
    : format_(format), out_(out), axes_(axes) {
    // The opening bracket waits for the first row, so that finish can still write [] when there
    // was none.
    if (format_ == Format::Json) return;
    out_ << "item,itemName,node,representative,representativeName,sourceId,random,frame,time";
    if (axes_ == Axes::RightHanded)
        for (const char* name : {"px", "py", "pz", "qx", "qy", "qz", "qw", "sx", "sy", "sz"})
            out_ << ',' << name;
    for (const char* name : {"toWorld", "toLocal"})
        for (int i = 0; i < 12; ++i)
            out_ << ',' << name << decimal(static_cast<std::size_t>(i));
    out_ << '\n';
}

void NodeWriter::write(const NodeRow& row) {
    const bool rightHanded = axes_ == Axes::RightHanded;
    if (format_ == Format::Csv) {
        // The item and source go in unquoted, so they must hold no comma, quote or line break.
        std::string line =
            row.item + ',' + csvField(row.itemName) + ',' + decimal(row.node) + ',' +
            std::to_string(row.representative) + ',' + csvField(row.representativeName) + ',' +
            row.source + ',' + refhost::formatSignificant(row.random, kDoubleDigits) + ',' +
            std::to_string(row.frame) + ',' + refhost::formatSignificant(row.time, kDoubleDigits);
        if (rightHanded) {
            // Empty fields where a sheared instance has no rotation and scale.
            for (double v : row.position)
                line += ',' + refhost::formatSignificant(v, kFloatDigits);
            // A missing value still adds its comma, which keeps the matrices under their own
            // headings.
            for (std::size_t i = 0; i < 4; ++i)
                line += ',' + (row.rotation
                                   ? refhost::formatSignificant((*row.rotation)[i], kFloatDigits)
                                   : std::string());
            for (std::size_t i = 0; i < 3; ++i)
                line += ',' + (row.scale ? refhost::formatSignificant((*row.scale)[i], kFloatDigits)
                                         : std::string());
        }
        for (float v : row.toWorld)
            line += ',' + refhost::formatSignificant(v, kFloatDigits);
        for (float v : row.toLocal)
            line += ',' + refhost::formatSignificant(v, kFloatDigits);
        out_ << line << '\n';
        return;
    }
    // An array of objects; IDs are strings, since a pointer-sized source ID need not fit a JSON
    // number's exact range.
    nlohmann::ordered_json object{{"item", row.item},
                                  {"itemName", row.itemName},
                                  {"node", row.node},
                                  {"representative", row.representative},
                                  {"representativeName", row.representativeName},
                                  {"sourceId", row.source},
                                  {"random", jsonNumber(row.random)},
                                  {"frame", row.frame},
                                  {"time", jsonNumber(row.time)}};
    if (rightHanded) {
        object["position"] = jsonArray(row.position);
        // The key stays, with null, when the instance is sheared, so every right-handed object has
        // the same keys.
        object["rotation"] = row.rotation ? jsonArray(*row.rotation) : nullptr;
        object["scale"] = row.scale ? jsonArray(*row.scale) : nullptr;
    }
    object["toWorld"] = jsonArray(row.toWorld);
    object["toLocal"] = jsonArray(row.toLocal);
    // The separator goes before a row because write can't know whether another follows; the line
    // break after the last row is left to finish.
    out_ << (first_ ? "[\n" : ",\n") << indented(object.dump(2), "  ");
    first_ = false;
}

void NodeWriter::finish() {
    if (format_ == Format::Json) out_ << (first_ ? "[]\n" : "\n]\n");
    out_.flush();
}

} // namespace cli
