#include "refhost/shading/surface_textures.h"

#include "refhost/services/texture_functions.h"

namespace refhost::shading {

void SurfaceTextures::add(const Surface& surface) {
    for (const TextureBlock& block : surface.blocks) {
        const auto key = std::make_pair(&surface, block.channel);
        if (handles_.count(key) || !surface.hasTexture(block.channel)) continue;
        handles_[key] = textureHandle(surface, block.channel);
    }
}

LWTextureID SurfaceTextures::find(const Surface& surface, const std::string& channel) const {
    auto it = handles_.find({&surface, channel});
    return it == handles_.end() ? nullptr : it->second;
}

} // namespace refhost::shading
