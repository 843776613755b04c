#include "distribution/emitters.h"

#include "distribution/instance_transform.h"

#include <cmath>

namespace varnix {

bool makeInstanceNode(const Matrix34& m, double r, InstanceNode& node) {
    storeMatrix(m, node.toWorld);
    storeMatrix(inverse(m), node.toLocal);
    node.random = r;
    // v·0 is 0 for every finite v and NaN for a NaN or an infinity, so one NaN test covers all.
    float probe = 0.0f;
    for (int i = 0; i < 12; ++i)
        probe += node.toWorld[i] * 0.0f + node.toLocal[i] * 0.0f;
    return probe == 0.0f;
}

bool emitInstance(const DistributionContext& context, int index, Matrix34& b, double r,
                  const EmitterLocation& location, SourceId source, InstanceLists& lists) {
    instanceTransform(context.representatives[static_cast<std::size_t>(index)], b, r,
                      context.seedBase, location, context.host.frame);
    if (makeInstanceNode(b, r, lists.appendSlot(index, source))) return true;
    lists.removeLast();
    return false;
}

} // namespace varnix
