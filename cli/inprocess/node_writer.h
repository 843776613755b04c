// How `varnix nodes` prints instances: CSV with a header line, or a JSON array of objects, row by
// row as batches of instances arrive, so that the output never waits for (or holds) them all.
// Numbers read the same under every locale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace cli {

// One instance as the tool prints it.
struct NodeRow {
    std::string item;       // the instancer item, "0x10000001"
    std::size_t node = 0;   // the instance's number within its instancer
    int representative = 0; // index into the instancer's objects to clone
    std::string source;     // see hexSource
    double random = 0.0;
    std::array<float, 12> toWorld{}; // row-major 3x4
    std::array<float, 12> toLocal{};
};

class NodeWriter {
public:
    enum class Format { Csv, Json };

    // Writes the start (the CSV header, or the array's opening) to `out`, which must outlive
    // this writer.
    NodeWriter(Format format, std::ostream& out);

    void write(const NodeRow& row);
    // Writes the end (nothing for CSV, the array's closing for JSON) and flushes.
    void finish();

private:
    Format format_;
    std::ostream& out_;
    bool first_ = true;
};

// A source ID as the tool prints it: "0x" and upper-case hexadecimal digits.
std::string hexSource(std::uintptr_t value);

} // namespace cli
