#include "refhost/session/tint_gradient_record.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "refhost/formats/lwo2_surface.h"
#include "refhost/session/instancer_settings.h"

namespace refhost {
namespace {

class BigEndian {
public:
    explicit BigEndian(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::optional<std::uint32_t> u(int size) {
        if (at_ + static_cast<std::size_t>(size) > bytes_.size()) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < size; ++i)
            v = (v << 8) | bytes_[at_++];
        return v;
    }
    std::optional<double> f4() {
        const auto bits = u(4);
        if (!bits) return std::nullopt;
        float f;
        std::memcpy(&f, &*bits, 4);
        return f;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

constexpr std::uint32_t kGrad = 0x47524144; // "GRAD"

std::optional<std::vector<TintKeyRecord>> decode(const std::vector<std::uint8_t>& data) {
    BigEndian in(data);
    const auto id = in.u(4), size = in.u(2), tag = in.u(4), flags = in.u(4), count = in.u(4);
    if (!id || *id != kGrad || !size || !tag || *tag != kGrad || !flags || !count) return {};
    if (*count > (*size - 12u) / 20u) return {}; // more keys than the block holds
    std::vector<TintKeyRecord> keys(*count);
    for (TintKeyRecord& key : keys) {
        const auto p = in.f4(), r = in.f4(), g = in.f4(), b = in.f4(), extra = in.f4();
        if (!p || !r || !g || !b || !extra) return {};
        key = {*p, {*r, *g, *b}};
    }
    return keys;
}

} // namespace

std::optional<std::vector<TintKeyRecord>> tintKeysOf(const std::vector<std::uint8_t>& data) {
    return decode(data);
}

std::vector<TintGradientRecord> tintGradients(const ObjectMesh& mesh) {
    std::vector<TintGradientRecord> out;
    for (const Surface& surface : mesh.surfaces) {
        for (const TextureBlock& block : surface.blocks) {
            std::string server;
            std::vector<std::uint8_t> data;
            if (!lwo2::shaderFunction(block, server, data) || server != kVarnixServerName) continue;
            TintGradientRecord record{surface.name, block.enabled, true, {}};
            if (auto keys = decode(data))
                record.keys = std::move(*keys);
            else
                record.readable = false;
            out.push_back(std::move(record));
        }
    }
    return out;
}

} // namespace refhost
