// The distribution's node building over the module's service slots, at the host's current time:
// what the instancer's handler does for a redraw or a render frame.
#pragma once

#include "distribution/build_nodes.h"
#include "settings/instancer_settings.h"

namespace varnix::test {

inline InstanceLists nodesAtHostTime(const InstancerSettings& instancer) {
    InstanceLists lists;
    buildNodes(instancer, DistributionHost::fromServices(), lists);
    return lists;
}

} // namespace varnix::test
