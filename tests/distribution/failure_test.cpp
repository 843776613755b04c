// How a failure inside an emitter reaches the caller: each level shows what it caught and throws
// its own "Exception thrown in ..." text, and the lists keep what they held before.
//
// The reference host cannot be made to fail inside a mesh read, so these tests hand the emitters
// the reference host's own tables with one function replaced by one that throws.
#include "distribution/build_nodes.h"
#include "framework/host/lwmeshes.h"
#include "framework/host_services.h"
#include "framework/plugin_exception.h"
#include "tests/support/host_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnix {
namespace {

using test::HostScene;

// The host's own table, kept so that patchedMesh can still fetch real meshes. Each case sets it
// before buildNodes runs, because the table handed to the emitters may have its meshInfo replaced.
const LWObjectInfo* realObjectInfo = nullptr;

void throwingPosition(LWMeshInfoID, LWPntID, LWFVector) {
    throw PluginException("mesh read failed");
}
int throwingPolygonSize(LWMeshInfoID, LWPolID) {
    throw PluginException("mesh read failed");
}

// Patch is a template argument, so each instantiation is a plain function that fits the meshInfo
// slot, which has no room for extra state. The mesh is changed in place, whether frozen or not,
// and a null mesh is passed on untouched.
template <auto Patch> LWMeshInfoID patchedMesh(LWItemID item, int frozen) {
    LWMeshInfoID mesh = realObjectInfo->meshInfo(item, frozen);
    if (mesh) Patch(*mesh);
    return mesh;
}

void throwOnPositions(LWMeshInfo& mesh) {
    mesh.pntOtherPos = throwingPosition;
}
void throwOnPolygonSize(LWMeshInfo& mesh) {
    mesh.polSize = throwingPolygonSize;
}

// Fails the item read instead of the mesh read, so the error arises outside the scan levels and
// none of their texts appear.
void throwingParam(LWItemID, LWItemParam, LWTime, LWDVector) {
    throw PluginException("item read failed");
}

// Returns the texts in the order they were shown, checking each title on the way.
std::vector<std::string> shownTexts() {
    std::vector<std::string> texts;
    for (const auto& [title, text] : HostScene::messages()) {
        EXPECT_EQ(title, "Ostrel Digital Exception:");
        texts.push_back(text);
    }
    return texts;
}

// A null meshInfo keeps the host's own function. `shown` lists the messages that come before the
// emitter's handler, and `thrown` is the text that handler catches and shows last.
struct FailureCase {
    const char* name;
    int emitterType;
    LWMeshInfoID (*meshInfo)(LWItemID, int);
    bool failItemParam;
    std::vector<std::string> shown;
    std::string thrown;
};

TEST(EmitterFailures, ShowEachLevelAndThrowTheEmittersText) {
    // In "point scan" the read error and the scan(LWPntID) text are shown first, then the
    // PointScan text, which makes three messages. The pointEmitter text is only thrown.
    const FailureCase cases[] = {
        {"point scan",
         0,
         patchedMesh<throwOnPositions>,
         false,
         {"mesh read failed", "Exception thrown in EmitterScaner::scan(LWPntID)"},
         "Exception thrown in EmitterScaner::PointScan"},
        {"polygon scan",
         1,
         patchedMesh<throwOnPolygonSize>,
         false,
         {"mesh read failed", "Exception thrown in EmitterScaner::scan(LWPolID)"},
         "Exception thrown in EmitterScaner::PolygonScan"},
        {"point emitter set-up", 0, nullptr, true, {}, "item read failed"},
        {"polygon emitter set-up", 1, nullptr, true, {}, "item read failed"},
    };
    // Indexed by emitterType: 0 is the point emitter, 1 the polygon emitter.
    const char* emitterTexts[] = {"Exception thrown in OstrelInstanceObject::pointEmitter",
                                  "Exception thrown in OstrelInstanceObject::polygonEmitter"};
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostScene s;
        auto grid = s.builder.object("Grid", refhost::gridMesh(3, 3));
        s.start();
        InstancerSettings& instancer = s.instancer(grid);
        instancer.emitterType = c.emitterType;

        DistributionHost host = DistributionHost::fromServices();
        realObjectInfo = host.objectInfo;
        // The tables are copied so that the host's own stay unchanged. The host struct keeps
        // pointers to these locals, so they must outlive the buildNodes call.
        LWObjectInfo objectInfo = *host.objectInfo;
        LWItemInfo itemInfo = *host.itemInfo;
        if (c.meshInfo) objectInfo.meshInfo = c.meshInfo;
        if (c.failItemParam) itemInfo.param = throwingParam;
        host.objectInfo = &objectInfo;
        host.itemInfo = &itemInfo;

        InstanceLists lists;
        lists.append(identityInstanceNode, 0, 42); // an earlier caller's node stays
        try {
            buildNodes(instancer, host, lists);
            ADD_FAILURE() << "no exception";
        } catch (const PluginException& e) {
            EXPECT_STREQ(e.message(), emitterTexts[c.emitterType]);
        }
        std::vector<std::string> expected = c.shown;
        expected.push_back(c.thrown);
        EXPECT_EQ(shownTexts(), expected);
        // Exactly the earlier node must remain, with its parallel entries: neither cleared nor
        // joined by nodes of the failed run.
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists.representativeIndex.size(), 1u);
        EXPECT_EQ(lists.sourceId[0], 42u);
    }
}

// There is no scan level here, so the item read error is the only message shown, and the
// nullEmitter text reaches the caller as the exception.
TEST(EmitterFailures, NullEmitterWrapsItsFailure) {
    HostScene s;
    auto null = s.builder.null("Null");
    s.start();
    InstancerSettings& instancer = s.instancer(null);
    DistributionHost host = DistributionHost::fromServices();
    LWItemInfo itemInfo = *host.itemInfo;
    itemInfo.param = throwingParam;
    host.itemInfo = &itemInfo;
    InstanceLists lists;
    try {
        buildNodes(instancer, host, lists);
        ADD_FAILURE() << "no exception";
    } catch (const PluginException& e) {
        EXPECT_STREQ(e.message(), "Exception thrown in OstrelInstanceObject::nullEmitter");
    }
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"item read failed"});
    EXPECT_TRUE(lists.empty());
}

} // namespace
} // namespace varnix
