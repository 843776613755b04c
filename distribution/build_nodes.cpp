#include "distribution/build_nodes.h"

#include "distribution/emitters.h"
#include "settings/instancer_settings.h"

namespace varnix {

namespace {

enum class EmitterChoice { null, points, polygons, none };

EmitterChoice emitterFor(const InstancerSettings& instancer, const DistributionHost& host) {
    const bool hasPoints = host.itemInfo && host.itemInfo->type &&
                           host.itemInfo->type(instancer.item) == LWI_OBJECT && host.objectInfo &&
                           host.objectInfo->numPoints &&
                           host.objectInfo->numPoints(instancer.item) > 0;
    if (!hasPoints) return EmitterChoice::null;
    switch (instancer.emitterType) {
    case 0:
        return EmitterChoice::points;
    case 1:
        return EmitterChoice::polygons;
    default:
        return EmitterChoice::none;
    }
}

// The "Apply Transform" pass over the nodes from `first` on. Nodes whose new matrices leave the
// float range are dropped, keeping the three lists parallel.
void applyTransforms(const InstancerSettings& instancer, const DistributionHost& host,
                     InstanceLists& lists, std::size_t first) {
    const auto& reps = instancer.representatives;
    struct Rule {
        int mode = ApplyTransform::After;
        Matrix34 r, rInverse;
    };
    std::vector<Rule> rules(reps.size());
    bool any = false;
    for (std::size_t i = 0; i < reps.size(); ++i) {
        Rule& rule = rules[i];
        rule.mode = reps[i].applyTransform;
        if (rule.mode != ApplyTransform::Before && rule.mode != ApplyTransform::Replace) {
            rule.mode = ApplyTransform::After;
            continue;
        }
        any = true;
        rule.r = host.itemExists(reps[i].object) ? host.itemTransform(reps[i].object)
                                                 : Matrix34::identity();
        rule.rInverse = inverse(rule.r);
    }
    if (!any) return;

    std::size_t kept = first;
    for (std::size_t k = first; k < lists.size(); ++k) {
        const Rule& rule = rules[static_cast<std::size_t>(lists.representativeIndex[k])];
        InstanceNode node = lists.nodes[k];
        if (rule.mode != ApplyTransform::After) {
            const Matrix34 m = loadMatrix(node.toWorld);
            const Matrix34 changed = rule.mode == ApplyTransform::Before
                                         ? rule.r * m * rule.rInverse
                                         : m * rule.rInverse;
            if (!makeInstanceNode(changed, node.random, node)) continue;
        }
        lists.nodes[kept] = node;
        lists.representativeIndex[kept] = lists.representativeIndex[k];
        lists.sourceId[kept] = lists.sourceId[k];
        ++kept;
    }
    lists.nodes.resize(kept);
    lists.representativeIndex.resize(kept);
    lists.sourceId.resize(kept);
}

// The emitter for the instancer; false when it gives no nodes here.
bool runEmitter(const InstancerSettings& instancer, const DistributionHost& host,
                InstanceLists& lists) {
    switch (emitterFor(instancer, host)) {
    case EmitterChoice::null:
        nullEmitter(instancer, host, lists);
        return true;
    case EmitterChoice::points:
        pointEmitter(instancer, host, lists);
        return true;
    case EmitterChoice::polygons:
        polygonEmitter(instancer, host, lists);
        return true;
    case EmitterChoice::none:
        break;
    }
    return false;
}

} // namespace

void buildNodes(const InstancerSettings& instancer, const DistributionHost& host,
                InstanceLists& lists) {
    const std::size_t first = lists.size();
    try {
        if (runEmitter(instancer, host, lists)) applyTransforms(instancer, host, lists, first);
    } catch (...) {
        // A failed build leaves no half of its nodes behind.
        lists.nodes.resize(first);
        lists.representativeIndex.resize(first);
        lists.sourceId.resize(first);
        throw;
    }
}

void buildNodesInBatches(const InstancerSettings& instancer, const DistributionHost& host,
                         std::size_t batchSize,
                         const std::function<void(const InstanceLists&)>& take) {
    InstanceLists lists;
    lists.reserve(batchSize);
    const auto handOver = [&](InstanceLists& full) {
        applyTransforms(instancer, host, full, 0);
        if (!full.empty()) take(full);
        full.clear();
    };
    lists.batchLimit = batchSize;
    lists.onFull = handOver;
    if (runEmitter(instancer, host, lists)) handOver(lists);
}

} // namespace varnix
