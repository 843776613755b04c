#include "refhost/formats/byte_sink.h"

#include <bit>
#include <stdexcept>

namespace refhost {

void ByteSink::u2(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
    out_.push_back(static_cast<std::uint8_t>(v));
}

void ByteSink::u4(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void ByteSink::f4(float v) {
    u4(std::bit_cast<std::uint32_t>(v));
}

void ByteSink::vx(std::uint32_t v) {
    if (v < 0xFF00u)
        u2(static_cast<std::uint16_t>(v));
    else
        u4(0xFF000000u | (v & 0x00FFFFFFu));
}

void ByteSink::s0(const std::string& s) {
    out_.insert(out_.end(), s.begin(), s.end());
    out_.push_back(0);
    if ((s.size() + 1) % 2 != 0) out_.push_back(0);
}

void ByteSink::begin(std::uint32_t id, bool shortSize) {
    u4(id);
    open_.push_back({out_.size(), shortSize});
    if (shortSize)
        u2(0);
    else
        u4(0);
}

void ByteSink::end() {
    if (open_.empty()) throw std::logic_error("ByteSink::end without an open chunk");
    Open o = open_.back();
    open_.pop_back();
    std::size_t start = o.sizeAt + (o.shortSize ? 2 : 4);
    std::size_t size = out_.size() - start;
    if (o.shortSize) {
        if (size > 0xFFFF) throw std::length_error("sub-chunk longer than 65535 bytes");
        out_[o.sizeAt] = static_cast<std::uint8_t>(size >> 8);
        out_[o.sizeAt + 1] = static_cast<std::uint8_t>(size);
    } else {
        if (size > 0xFFFFFFFFu) throw std::length_error("chunk longer than 4 GiB");
        for (int i = 0; i < 4; ++i)
            out_[o.sizeAt + i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
    }
    if (size % 2 != 0) out_.push_back(0);
}

} // namespace refhost
