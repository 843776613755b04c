#include "refhost/services/texture_functions.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace refhost {

namespace {

struct TextureRecord {
    const Surface* surface;
    std::string channel;
};

struct Registry {
    std::mutex mutex;
    std::map<std::pair<const Surface*, std::string>, std::unique_ptr<TextureRecord>> records;
};
Registry& registry() {
    static Registry r;
    return r;
}

const TextureRecord* recordOf(LWTextureID id) {
    return reinterpret_cast<const TextureRecord*>(id);
}

double evaluate(LWTextureID texture, LWMicropol*, double*) {
    (void)texture;
    return 0.0;
}

void gradient(LWTextureID, LWMicropol*, LWDVector grad) {
    if (grad) grad[0] = grad[1] = grad[2] = 0.0;
}

const char* name(LWTextureID texture) {
    return texture ? recordOf(texture)->channel.c_str() : nullptr;
}

LWTextureFuncs table{evaluate, gradient, name};

} // namespace

LWTextureID textureHandle(const Surface& surface, const std::string& channel) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& slot = r.records[{&surface, channel}];
    if (!slot) slot = std::make_unique<TextureRecord>(TextureRecord{&surface, channel});
    return reinterpret_cast<LWTextureID>(slot.get());
}

LWTextureFuncs* textureFunctionsTable() {
    return &table;
}

} // namespace refhost
