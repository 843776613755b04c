// Node building in batches, as `varnix nodes` streams them: the same instances in the same order
// as one whole build, with the "Apply Transform" rule applied to each batch.
#include "distribution/build_nodes.h"
#include "tests/distribution/nodes_at_host_time.h"
#include "tests/support/host_scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

namespace varnix {
namespace {

using refhost::gridMesh;
using test::handleOf;
using test::HostScene;
using test::nodesAtHostTime;

TEST(NodeBatches, GiveTheWholeBuildInOrderWhateverTheBatchSize) {
    HostScene s;
    auto rep = s.builder.object("Rep", refhost::unitCube()).position({0, 0, 5});
    auto grid = s.builder.object("Grid", gridMesh(9, 7)).rotation({0.3, 0, 0});
    s.start();
    InstancerSettings& instancer = s.instancer(grid);
    instancer.representatives[0].object = handleOf(rep);
    instancer.representatives[0].applyTransform = 1; // "Before": a rule every batch must apply
    instancer.representatives[0].density = 0.7;      // some points give no instance
    instancer.representatives[0].rotationMax = {std::numbers::pi, 0, 0};

    for (int emitter : {0, 1}) {
        instancer.emitterType = emitter;
        const InstanceLists whole = nodesAtHostTime(instancer);
        ASSERT_GT(whole.size(), 20u);
        for (std::size_t batchSize : {std::size_t{1}, std::size_t{7}, whole.size() + 1}) {
            SCOPED_TRACE("emitter " + std::to_string(emitter) + ", batches of " +
                         std::to_string(batchSize));
            std::size_t next = 0;
            std::size_t batches = 0;
            buildNodesInBatches(instancer, DistributionHost::fromServices(), batchSize,
                                [&](const InstanceLists& batch) {
                                    ++batches;
                                    EXPECT_LE(batch.size(), batchSize);
                                    for (std::size_t k = 0; k < batch.size(); ++k, ++next) {
                                        ASSERT_LT(next, whole.size());
                                        EXPECT_EQ(std::memcmp(&batch.nodes[k], &whole.nodes[next],
                                                              sizeof(InstanceNode)),
                                                  0);
                                        EXPECT_EQ(batch.sourceId[k], whole.sourceId[next]);
                                        EXPECT_EQ(batch.representativeIndex[k],
                                                  whole.representativeIndex[next]);
                                    }
                                });
            EXPECT_EQ(next, whole.size());
            EXPECT_EQ(batches, (whole.size() + batchSize - 1) / batchSize);
        }
    }
}

} // namespace
} // namespace varnix
