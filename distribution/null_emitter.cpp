#include "distribution/emitters.h"

#include "distribution/random.h"
#include "distribution/representative_choice.h"
#include "framework/plugin_exception.h"
#include "settings/instancer_settings.h"

namespace varnix {

void nullEmitter(const InstancerSettings& instancer, const DistributionHost& host,
                 InstanceLists& lists) {
    rethrowInContext("Exception thrown in OstrelInstanceObject::nullEmitter", [&] {
        if (!host.itemInfo) return;
        const DistributionContext context(instancer, host, nullptr);
        const double r = elementHash(context.seedBase);
        const EmitterLocation none;
        const int index = chooseRepresentativeFast(context, r, none);
        if (index == noRepresentative) return;
        Matrix34 b = context.itemFrame;
        emitInstance(context, index, b, r, none, reinterpret_cast<SourceId>(instancer.item), lists);
    });
}

} // namespace varnix
