// The surfaces of a scene with their channels, options and texture handles looked up once, for a
// render pass that reads them for every shaded sample while no surface changes.
//
// A lookup by channel name otherwise searches the surface's name-keyed maps (and, for a texture,
// the texture registry under its lock) on every call. Here every channel name the host knows gets
// a slot, each surface's answers are gathered into its slots once, and a later lookup finds the
// name's slot and reads it; a name without a slot is looked up in the surface as before. The
// answers are those of the surface's own lookups, the same pointers and values.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "framework/host/lwtxtr.h"
#include "refhost/scene/surface.h"

namespace refhost {

class Scene;

// One surface's answers, slot by slot. Channel names are NUL-terminated and never null.
class ResolvedSurface {
public:
    // Gathers `surface`'s answers; texture handles come from the current host's texture service.
    explicit ResolvedSurface(const Surface& surface);

    const Surface& surface() const { return *surface_; }
    // Surface::channel(name).
    const SurfaceChannel* channel(const char* name) const;
    // Surface::scalar(name, time, fallback).
    double scalar(const char* name, double time, double fallback = 0.0) const;
    // Surface::option(name, fallback).
    int option(const char* name, int fallback = 0) const;
    // The texture handle of `name` when Surface::hasTexture(name), else null.
    LWTextureID texture(const char* name) const;

private:
    struct Slot {
        const SurfaceChannel* channel = nullptr;
        std::optional<int> option;
        LWTextureID texture = nullptr;
    };
    static constexpr std::size_t kSlots = 28;

    const Surface* surface_;
    std::array<Slot, kSlots> slots_;

    // The slot of a channel name (NUL-terminated, not null), or -1 for a name the host does not
    // know.
    static int slotOf(const char* name);
    friend class FrozenSurfaces;
};

// Every surface of the meshes of the scene's object items. The scene must not change while this
// lives. Const after construction: safe for concurrent readers.
class FrozenSurfaces {
public:
    explicit FrozenSurfaces(const Scene& scene);
    // The surface's answers, or null when it is not a surface of the scene.
    const ResolvedSurface* of(const Surface* surface) const;

private:
    std::vector<ResolvedSurface> surfaces_; // by surface address, for a binary search
};

} // namespace refhost
