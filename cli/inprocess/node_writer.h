// How `varnix nodes` prints instances: CSV with a header line, or a JSON array of objects, row by
// row as batches of instances arrive, so that the output never waits for (or holds) them all.
// Numbers read the same under every locale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace cli {

// One instance as the tool prints it.
struct NodeRow {
    std::string item;               // the instancer item, "0x10000001"
    std::string itemName;           // its name
    std::size_t node = 0;           // the instance's number within its instancer
    int representative = 0;         // index into the instancer's objects to clone
    std::string representativeName; // the object item it names; empty when none
    std::string source;             // see hexSource
    double random = 0.0;
    int frame = 0;
    double time = 0.0;               // seconds
    std::array<float, 12> toWorld{}; // row-major 3x4
    std::array<float, 12> toLocal{};
    // Right-handed rows only: the translation, and the rotation (unit quaternion x, y, z, w)
    // and scale when the matrix is a rotation and scale (absent for a sheared instance).
    std::array<double, 3> position{};
    std::optional<std::array<double, 4>> rotation;
    std::optional<std::array<double, 3>> scale;
};

class NodeWriter {
public:
    enum class Format { Csv, Json };
    // Host: the matrices in the host's frame. RightHanded: the matrices in the mirrored frame,
    // after the position, rotation and scale.
    enum class Axes { Host, RightHanded };

    // Writes the start (the CSV header, or the array's opening) to `out`, which must outlive
    // this writer.
    NodeWriter(Format format, std::ostream& out, Axes axes = Axes::Host);

    void write(const NodeRow& row);
    // Writes the end (nothing for CSV, the array's closing for JSON) and flushes.
    void finish();

private:
    Format format_;
    std::ostream& out_;
    Axes axes_;
    bool first_ = true;
};

// `text` as one CSV field: as it is, or in double quotes (inner quotes doubled) when it holds a
// comma, a quote or a line break.
std::string csvField(const std::string& text);

// A source ID as the tool prints it: "0x" and upper-case hexadecimal digits.
std::string hexSource(std::uintptr_t value);

} // namespace cli
