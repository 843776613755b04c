#include "cli/inprocess/node_writer.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

#include "refhost/formats/number_text.h"

namespace cli {

namespace {

// Matrices as floats (9 significant digits round-trip a float), the random value as a double
// (17 digits round-trip a double).
constexpr int kMatrixDigits = 9;
constexpr int kRandomDigits = 17;

// A float matrix entry or random value as JSON: a number, or null when not finite.
nlohmann::ordered_json jsonNumber(double value) {
    return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json jsonMatrix(const std::array<float, 12>& m) {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (float v : m)
        values.push_back(jsonNumber(v));
    return values;
}

// `text` with `prefix` before every line: one element of an array as dump(2) nests it.
std::string indented(const std::string& text, const std::string& prefix) {
    std::string out = prefix;
    for (char c : text) {
        out += c;
        if (c == '\n') out += prefix;
    }
    return out;
}

std::string decimal(std::size_t value) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace

std::string hexSource(std::uintptr_t value) {
    char text[24] = "0x";
    char* end = std::to_chars(text + 2, text + sizeof text, value, 16).ptr;
    for (char* c = text + 2; c != end; ++c)
        if (*c >= 'a' && *c <= 'f') *c = static_cast<char>(*c - 'a' + 'A');
    return std::string(text, end);
}

NodeWriter::NodeWriter(Format format, std::ostream& out) : format_(format), out_(out) {
    if (format_ == Format::Json) return;
    out_ << "item,node,representative,sourceId,random";
    for (const char* name : {"toWorld", "toLocal"})
        for (int i = 0; i < 12; ++i)
            out_ << ',' << name << decimal(static_cast<std::size_t>(i));
    out_ << '\n';
}

void NodeWriter::write(const NodeRow& row) {
    if (format_ == Format::Csv) {
        std::string line = row.item + ',' + decimal(row.node) + ',' +
                           std::to_string(row.representative) + ',' + row.source + ',' +
                           refhost::formatSignificant(row.random, kRandomDigits);
        for (float v : row.toWorld)
            line += ',' + refhost::formatSignificant(v, kMatrixDigits);
        for (float v : row.toLocal)
            line += ',' + refhost::formatSignificant(v, kMatrixDigits);
        out_ << line << '\n';
        return;
    }
    // An array of objects; IDs are strings, since a pointer-sized source ID need not fit a JSON
    // number's exact range.
    const nlohmann::ordered_json object{{"item", row.item},
                                        {"node", row.node},
                                        {"representative", row.representative},
                                        {"sourceId", row.source},
                                        {"random", jsonNumber(row.random)},
                                        {"toWorld", jsonMatrix(row.toWorld)},
                                        {"toLocal", jsonMatrix(row.toLocal)}};
    out_ << (first_ ? "[\n" : ",\n") << indented(object.dump(2), "  ");
    first_ = false;
}

void NodeWriter::finish() {
    if (format_ == Format::Json) out_ << (first_ ? "[]\n" : "\n]\n");
    out_.flush();
}

} // namespace cli
