// Bounds-checked big-endian reading of IFF data (the object file format's byte order). Every read
// past the cursor's end throws FormatError naming the file, the chunk being read and the absolute
// byte offset, so no reader can run past its data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace refhost {

class ByteCursor {
public:
    // Reads all of `data`; `file` names it in errors. `data` must outlive the cursor.
    ByteCursor(std::span<const std::uint8_t> data, std::string file);

    std::size_t offset() const { return pos_; } // absolute, from the start of the file
    std::size_t remaining() const { return end_ - pos_; }
    bool atEnd() const { return pos_ >= end_; }

    std::uint8_t u1();
    std::uint16_t u2();
    std::uint32_t u4();
    std::int16_t i2() { return static_cast<std::int16_t>(u2()); }
    float f4();
    std::uint32_t id4() { return u4(); }
    // A variable-length index: two bytes, or four when the first byte is 0xFF (24-bit value).
    std::uint32_t vx();
    // A zero-terminated string padded to an even length.
    std::string s0();
    std::vector<std::uint8_t> bytes(std::size_t n);
    void skip(std::size_t n);

    // A cursor over the next `n` bytes, named `chunk` in errors; this cursor moves past them, and
    // past one pad byte when `pad` and `n` is odd (a missing pad at the very end is tolerated).
    ByteCursor sub(std::size_t n, const std::string& chunk, bool pad);

    // Throws FormatError at the current offset.
    [[noreturn]] void fail(const std::string& message) const;
    [[noreturn]] void failAt(std::size_t offset, const std::string& message) const;

    const std::string& file() const { return file_; }
    const std::string& chunk() const { return chunk_; }

private:
    ByteCursor(const ByteCursor& parent, std::size_t begin, std::size_t end, std::string chunk);
    void need(std::size_t n) const;

    std::span<const std::uint8_t> data_; // the whole file
    std::size_t pos_ = 0, end_ = 0;
    std::string file_;
    std::string chunk_; // "FORM", "SURF/COLR", ...
};

} // namespace refhost
