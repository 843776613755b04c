#include "refhost/formats/byte_cursor.h"

#include <bit>
#include <cstring>
#include <utility>

#include "refhost/formats/format_error.h"

namespace refhost {

ByteCursor::ByteCursor(std::span<const std::uint8_t> data, std::string file)
    : data_(data), pos_(0), end_(data.size()), file_(std::move(file)) {}

ByteCursor::ByteCursor(const ByteCursor& parent, std::size_t begin, std::size_t end,
                       std::string chunk)
    : data_(parent.data_), pos_(begin), end_(end), file_(parent.file_), chunk_(std::move(chunk)) {}

void ByteCursor::failAt(std::size_t offset, const std::string& message) const {
    std::string place = chunk_.empty() ? std::string() : "chunk " + chunk_ + ", ";
    place += "byte " + std::to_string(offset);
    throw FormatError(file_, place, message);
}

void ByteCursor::fail(const std::string& message) const {
    failAt(pos_, message);
}

void ByteCursor::need(std::size_t n) const {
    if (n > end_ - pos_)
        fail("needs " + std::to_string(n) + " bytes but only " + std::to_string(end_ - pos_) +
             " are left");
}

std::uint8_t ByteCursor::u1() {
    need(1);
    return data_[pos_++];
}

std::uint16_t ByteCursor::u2() {
    need(2);
    std::uint16_t v = static_cast<std::uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return v;
}

std::uint32_t ByteCursor::u4() {
    need(4);
    std::uint32_t v = (std::uint32_t{data_[pos_]} << 24) | (std::uint32_t{data_[pos_ + 1]} << 16) |
                      (std::uint32_t{data_[pos_ + 2]} << 8) | std::uint32_t{data_[pos_ + 3]};
    pos_ += 4;
    return v;
}

float ByteCursor::f4() {
    return std::bit_cast<float>(u4());
}

std::uint32_t ByteCursor::vx() {
    need(1);
    if (data_[pos_] == 0xFF) return u4() & 0x00FFFFFFu;
    return u2();
}

std::string ByteCursor::s0() {
    std::size_t start = pos_;
    const void* zero = std::memchr(data_.data() + pos_, 0, end_ - pos_);
    if (!zero) fail("string without its terminating zero");
    std::size_t len = static_cast<const std::uint8_t*>(zero) - (data_.data() + pos_);
    std::string s(reinterpret_cast<const char*>(data_.data() + start), len);
    pos_ += len + 1;
    if ((len + 1) % 2 != 0 && pos_ < end_) ++pos_; // pad byte to an even length
    return s;
}

std::vector<std::uint8_t> ByteCursor::bytes(std::size_t n) {
    need(n);
    std::vector<std::uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                  data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return out;
}

void ByteCursor::skip(std::size_t n) {
    need(n);
    pos_ += n;
}

ByteCursor ByteCursor::sub(std::size_t n, const std::string& chunk, bool pad) {
    if (n > end_ - pos_)
        fail("chunk " + chunk + " claims " + std::to_string(n) + " bytes but its parent " +
             (chunk_.empty() ? std::string("file") : chunk_) + " has only " +
             std::to_string(end_ - pos_) + " left");
    std::string name = chunk_.empty() || chunk_ == "FORM" ? chunk : chunk_ + "/" + chunk;
    ByteCursor c(*this, pos_, pos_ + n, std::move(name));
    pos_ += n;
    if (pad && n % 2 != 0 && pos_ < end_) ++pos_;
    return c;
}

} // namespace refhost
