// Big-endian writing of IFF data with nested chunks whose sizes are filled in when they close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace refhost {

class ByteSink {
public:
    void u1(std::uint8_t v) { out_.push_back(v); }
    void u2(std::uint16_t v);
    void u4(std::uint32_t v);
    void f4(float v);
    void id4(std::uint32_t v) { u4(v); }
    // Two bytes below 0xFF00, else four bytes with 0xFF in the first.
    void vx(std::uint32_t v);
    // Zero-terminated, padded to an even length.
    void s0(const std::string& s);
    void bytes(const std::vector<std::uint8_t>& b) { out_.insert(out_.end(), b.begin(), b.end()); }

    // A chunk with a 4-byte size (top-level chunks, FORM) or a 2-byte size (sub-chunks). Chunks
    // nest; end() writes the size and pads odd lengths with a zero byte. A sub-chunk longer than
    // 65535 bytes cannot be written: end() throws std::length_error.
    void begin(std::uint32_t id, bool shortSize);
    void end();

    const std::vector<std::uint8_t>& data() const { return out_; }
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    struct Open {
        std::size_t sizeAt;
        bool shortSize;
    };
    std::vector<std::uint8_t> out_;
    std::vector<Open> open_;
};

} // namespace refhost
