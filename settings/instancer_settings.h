// The settings of one instancer item as a plain record: what the distribution reads to build
// instances, and what the instancer's handler object (instancer/ostrel_instance_object.h) saves,
// loads, copies and edits. Kept apart from the handler so that the distribution depends on the
// settings alone, never on the handler.
#pragma once

#include "framework/host/lwtypes.h"
#include "settings/representative_list_ops.h"

namespace varnix {

// Values of `emitterType` (emitterTypeLabels).
namespace EmitterType {
inline constexpr int Points = 0;
inline constexpr int Polygons = 1;
inline constexpr int Surface = 2; // instances exist only when rendering
} // namespace EmitterType

struct InstancerSettings {
    // A fresh instancer on `item`: the default seed and one default object to clone.
    explicit InstancerSettings(LWItemID instancerItem)
        : item(instancerItem), seed(defaultSeed(instancerItem)), representatives(1) {}

    // `item` and `editIndex` are neither saved nor copied.
    LWItemID item;                      // the instancer item, which is also the emitter
    int seed;                           // "Random Seed"; default: item number modulo 65535
    int emitterType = 0;                // emitterTypeLabels; other values give no instances
    int previewType = 0;                // previewTypeLabels
    RepresentativeList representatives; // never empty
    int editIndex = 0;                  // entry the panel edits: 0 .. representatives.size() - 1

    // The default seed of an instancer item: its 32-bit number modulo 65535.
    static int defaultSeed(LWItemID instancerItem) {
        return static_cast<int>(itemNumber(instancerItem) % 65535u);
    }
};

} // namespace varnix
