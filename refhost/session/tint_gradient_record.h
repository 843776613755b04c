// The tint shader's gradients as the host reads them back from an object's surfaces: each enabled
// or disabled shader block of server "Varnix" holds the shader's saved state, the block "GRAD"
// (I4 kind tag "GRAD", I4 flags, I4 key count, then per key FP position, red, green, blue and an
// extra value), so `varnix info` can show a gradient without asking the module.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "refhost/scene/object_mesh.h"

namespace refhost {

struct TintKeyRecord {
    double position = 0.0;
    std::array<double, 3> colour{};
};

struct TintGradientRecord {
    std::string surface;
    bool enabled = true;
    bool readable = true;            // false: the saved state is damaged and `keys` is empty
    std::vector<TintKeyRecord> keys; // as saved
};

// The keys a tint shader's saved state (a shader block's FUNC data) holds; none when it is
// damaged.
std::optional<std::vector<TintKeyRecord>> tintKeysOf(const std::vector<std::uint8_t>& data);

// Every tint shader block of the mesh, in surface and block order.
std::vector<TintGradientRecord> tintGradients(const ObjectMesh& mesh);

} // namespace refhost
