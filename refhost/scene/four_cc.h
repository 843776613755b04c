// Four-character codes as the object file format writes them (big-endian ASCII in 32 bits).
#pragma once

#include <cstdint>
#include <string>

namespace refhost {

constexpr std::uint32_t fourCC(const char (&s)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[3]));
}

// "FACE" for fourCC("FACE"); bytes outside printable ASCII become '?'.
inline std::string fourCCText(std::uint32_t code) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
        s[i] = (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

namespace polygon_type {
inline constexpr std::uint32_t kFace = fourCC("FACE");
inline constexpr std::uint32_t kSubd = fourCC("SUBD");
inline constexpr std::uint32_t kPatch = fourCC("PTCH");
inline constexpr std::uint32_t kCurve = fourCC("CURV");
inline constexpr std::uint32_t kMetaball = fourCC("MBAL");
inline constexpr std::uint32_t kBone = fourCC("BONE");
} // namespace polygon_type

namespace vmap_type {
inline constexpr std::uint32_t kWeight = fourCC("WGHT");
inline constexpr std::uint32_t kRgb = fourCC("RGB ");
inline constexpr std::uint32_t kRgba = fourCC("RGBA");
inline constexpr std::uint32_t kUv = fourCC("TXUV");
inline constexpr std::uint32_t kMorph = fourCC("MORF");
inline constexpr std::uint32_t kSpot = fourCC("SPOT");
inline constexpr std::uint32_t kPick = fourCC("PICK");
} // namespace vmap_type

} // namespace refhost
