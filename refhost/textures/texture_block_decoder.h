// Decoding of an object file's texture blocks into texture layers.
#pragma once

#include <cstddef>
#include <string>

#include "refhost/scene/surface.h"
#include "refhost/scene/texture_layer.h"

namespace refhost {

// Decodes `block` completely. `surface` and `layerNumber` (1-based, in file order) name the
// layer in errors: a damaged block throws FormatError whose file part is
// `surface "<name>", texture layer <n>` and whose place is the sub-chunk and byte offset.
// Never reads past the block's bytes. Unknown sub-chunks are skipped.
TextureLayer decodeTextureLayer(const TextureBlock& block, const std::string& surface,
                                std::size_t layerNumber);

} // namespace refhost
