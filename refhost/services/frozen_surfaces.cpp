#include "refhost/services/frozen_surfaces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "refhost/scene/scene.h"
#include "refhost/services/texture_functions.h"

namespace refhost {

namespace {

namespace sc = surface_channel;

// Every channel name the host's surfaces and its surface functions use, with its slot.
constexpr std::array<const char*, 28> kSlotNames = {sc::kBaseColor,
                                                    sc::kDiffuse,
                                                    sc::kLuminosity,
                                                    sc::kSpecularity,
                                                    sc::kReflectivity,
                                                    sc::kTransparency,
                                                    sc::kTranslucency,
                                                    sc::kGlossiness,
                                                    sc::kDiffuseSharpness,
                                                    sc::kBump,
                                                    sc::kSmoothingAngle,
                                                    sc::kIor,
                                                    sc::kReflectionBlurring,
                                                    sc::kRefractionBlurring,
                                                    sc::kReflectionSeamAngle,
                                                    sc::kRefractionSeamAngle,
                                                    sc::kColorHighlights,
                                                    sc::kColorFilter,
                                                    sc::kAdditiveTransparency,
                                                    sc::kAlphaValue,
                                                    sc::kVertexColoring,
                                                    sc::kSidedness,
                                                    sc::kReflectionOptions,
                                                    sc::kRefractionOptions,
                                                    sc::kAlphaOptions,
                                                    "BaseColor.R",
                                                    "BaseColor.G",
                                                    "BaseColor.B"};

// Names to slots by open addressing over a hash of the length and three characters, each
// candidate confirmed by its length and then its bytes: a lookup runs on every channel read,
// where a byte-by-byte string hash and its compare cost more than the map search they replace.
class SlotTable {
public:
    SlotTable() {
        entries_.fill(-1);
        for (std::size_t i = 0; i < kSlotNames.size(); ++i) {
            lengths_[i] = std::strlen(kSlotNames[i]);
            std::size_t at = hash(kSlotNames[i], lengths_[i]);
            while (entries_[at] >= 0)
                at = (at + 1) % kSize;
            entries_[at] = static_cast<int>(i);
            std::size_t place = addressHash(kSlotNames[i]);
            while (byAddress_[place])
                place = (place + 1) % kSize;
            byAddress_[place] = kSlotNames[i];
            addressSlots_[place] = static_cast<int>(i);
        }
    }
    // `name` is NUL-terminated.
    int find(const char* name) const {
        // The host's own readers pass the very constants the slots are named by: those are known
        // by their address alone, without reading the name.
        for (std::size_t at = addressHash(name); byAddress_[at]; at = (at + 1) % kSize)
            if (byAddress_[at] == name) return addressSlots_[at];
        const std::size_t length = std::strlen(name);
        for (std::size_t at = hash(name, length);; at = (at + 1) % kSize) {
            const int slot = entries_[at];
            if (slot < 0) return -1;
            const auto s = static_cast<std::size_t>(slot);
            // Equal lengths first, so that the byte compare stays within both names.
            if (lengths_[s] == length && std::memcmp(kSlotNames[s], name, length) == 0) return slot;
        }
    }

private:
    // Four times the names, so that probes stay short and an empty entry ends every search.
    static constexpr std::size_t kSize = 128;
    static_assert(kSize >= 2 * kSlotNames.size());

    // Reflection* and Refraction* names differ first at their fourth character.
    static std::size_t hash(const char* name, std::size_t length) {
        if (length == 0) return 0;
        const auto c = [&](std::size_t i) {
            return static_cast<std::size_t>(static_cast<unsigned char>(name[i]));
        };
        return (length * 31 + c(0) * 7 + c(length > 3 ? 3 : 0) * 11 + c(length - 1) * 13) % kSize;
    }

    static std::size_t addressHash(const char* name) {
        const auto a = reinterpret_cast<std::uintptr_t>(name);
        return static_cast<std::size_t>((a ^ (a >> 7)) % kSize);
    }

    std::array<int, kSize> entries_;
    std::array<const char*, kSize> byAddress_{}; // the slot names' own addresses, or null
    std::array<int, kSize> addressSlots_{};
    std::array<std::size_t, kSlotNames.size()> lengths_{};
};

const SlotTable& slotTable() {
    static const SlotTable table;
    return table;
}

} // namespace

int ResolvedSurface::slotOf(const char* name) {
    static_assert(kSlotNames.size() == kSlots);
    return slotTable().find(name);
}

ResolvedSurface::ResolvedSurface(const Surface& surface) : surface_(&surface) {
    for (std::size_t i = 0; i < kSlots; ++i) {
        const std::string name = kSlotNames[i];
        Slot& slot = slots_[i];
        slot.channel = surface.channel(name);
        if (const auto it = surface.options.find(name); it != surface.options.end())
            slot.option = it->second;
        if (surface.hasTexture(name)) slot.texture = textureHandle(surface, name);
    }
}

const SurfaceChannel* ResolvedSurface::channel(const char* name) const {
    const int slot = slotOf(name);
    return slot >= 0 ? slots_[static_cast<std::size_t>(slot)].channel : surface_->channel(name);
}

double ResolvedSurface::scalar(const char* name, double time, double fallback) const {
    const SurfaceChannel* c = channel(name);
    return c ? c->at(0, time) : fallback;
}

int ResolvedSurface::option(const char* name, int fallback) const {
    const int slot = slotOf(name);
    if (slot < 0) return surface_->option(name, fallback);
    return slots_[static_cast<std::size_t>(slot)].option.value_or(fallback);
}

LWTextureID ResolvedSurface::texture(const char* name) const {
    const int slot = slotOf(name);
    if (slot >= 0) return slots_[static_cast<std::size_t>(slot)].texture;
    const std::string channel(name);
    return surface_->hasTexture(channel) ? textureHandle(*surface_, channel) : nullptr;
}

FrozenSurfaces::FrozenSurfaces(const Scene& scene) {
    std::vector<const Surface*> all;
    for (const auto& item : scene.items(ItemType::Object))
        if (const ObjectMesh* mesh = item->object.mesh.get())
            for (const Surface& s : mesh->surfaces)
                all.push_back(&s);
    std::sort(all.begin(), all.end(), std::less<>());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    surfaces_.reserve(all.size());
    for (const Surface* s : all)
        surfaces_.emplace_back(*s);
}

const ResolvedSurface* FrozenSurfaces::of(const Surface* surface) const {
    const auto it = std::lower_bound(
        surfaces_.begin(), surfaces_.end(), surface,
        [](const ResolvedSurface& r, const Surface* s) { return std::less<>()(&r.surface(), s); });
    return it != surfaces_.end() && &it->surface() == surface ? &*it : nullptr;
}

} // namespace refhost
