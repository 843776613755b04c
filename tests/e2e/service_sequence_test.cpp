// The services the built module asks of the host when an instance is created, in each host mode,
// as the service host records them; and what a missing required service does to create.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "framework/host/lwtypes.h"
#include "refhost/loader/loader_error.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/session/host_session.h"
#include "refhost/session/session_error.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

using ::testing::HasSubstr;

// Checks the exact list of services requested when an instance is created, and that they are given
// back when it goes or when its creation fails. The expected list is put together from named
// groups, each with one use mode, and depends on the host mode. The parameterized test clears the
// host's record, creates one instance, compares the record with that list, then destroys the
// instance and looks for leftovers. The other test withholds one service before attaching and
// follows the error up to the session.
std::vector<ServiceRequest> requests(std::initializer_list<const char*> names, int mode,
                                     bool served = true) {
    std::vector<ServiceRequest> list;
    for (const char* name : names)
        list.push_back({name, mode, served});
    return list;
}

void append(std::vector<ServiceRequest>& to, const std::vector<ServiceRequest>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// What the first create asks for in `mode`.
std::vector<ServiceRequest> expectedSequence(HostMode mode) {
    // The lists are compared element by element, so the order of the groups, and of the names
    // within each, matters as much as their content.
    std::vector<ServiceRequest> all =
        requests({"Locale Info", "Product Info", "System ID"}, GFUSE_TRANSIENT);
    append(all, requests({"Channel Info 2", "Directory Info", "LWM: Dynamic Conversion",
                          "LWM: Dynamic Request 2", "Animation Envelopes", "File IO",
                          "LW Image List 3", "Image Utility", "Instance Update", "Info Messages 2",
                          "MultiThreading Utilities", "Scene Objects 4", "Surface Functions 2",
                          "Texture Functions 2", "LWVParmFuncs 2"},
                         GFUSE_ACQUIRE));
    // A render node skips these eleven interface services, while Layout and Modeler ask for them.
    if (mode != HostMode::RenderNode) {
        append(all,
               requests({"Color Picker", "File Request 2", "File Request", "File Type Pattern",
                         "LWPanelServices", "Preview Functions", "RasterServices", "LWShelfFuncs",
                         "SurfaceEditor Functions", "Texture Editor 2", "LWXPanel"},
                        GFUSE_ACQUIRE));
    }
    // Modeler ends here with 3 + 15 + 11 = 29 requests; the scene services below belong to the
    // other two modes.
    if (mode == HostMode::Modeler) return all;
    append(all, requests({"LW Backdrop Info 2", "LW Compositing Info", "LW Fog Info",
                          "LW Scene Info 3", "LW Time Info"},
                         GFUSE_TRANSIENT));
    // Layout's two extra services sit at different places, this one between the transient and the
    // acquired group and the other at the very end. Layout thus comes to 44 requests, a render
    // node to 31.
    if (mode == HostMode::Layout) append(all, requests({"LW Interface Info 3"}, GFUSE_TRANSIENT));
    append(all, requests({"LW Bone Info 3", "LW Camera Info 2", "Global Memory", "LW Item Info 3",
                          "LW Light Info 3", "LW Object Info 4", "LW Object Info 5",
                          "Particle Services"},
                         GFUSE_ACQUIRE));
    if (mode == HostMode::Layout) append(all, requests({"LW Command Interface"}, GFUSE_ACQUIRE));
    return all;
}

class ServiceSequence : public ::testing::TestWithParam<HostMode> {};

TEST_P(ServiceSequence, FirstCreateAcquiresTheSetsInOrderAndDestroyReleasesThem) {
    SceneBuilder b;
    const ItemId spawner = b.null("Spawner");
    HostSession session(b.build(), "built.lws", moduleOptions(GetParam()));
    const HandlerServer& server = session.server("CustomObjHandler", "Varnix");
    // Drops whatever was recorded while the session and the server were set up, so the comparison
    // sees the requests of `create` alone.
    session.host().clearRequests();

    // The item's ID itself travels in the pointer argument; it is not the address of anything.
    Instance instancer = server.create(reinterpret_cast<void*>(std::uintptr_t{spawner}));
    EXPECT_EQ(session.host().requests(), expectedSequence(GetParam()));

    // Destroying the instance must happen before the check: the services it acquired count as held
    // until then.
    instancer.reset();
    EXPECT_TRUE(session.host().acquired().empty());
    EXPECT_TRUE(session.host().errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, ServiceSequence,
                         ::testing::Values(HostMode::Layout, HostMode::RenderNode,
                                           HostMode::Modeler),
                         [](const auto& test) { return std::string(hostModeName(test.param)); });

TEST(ServiceSequenceFailure, WithoutFogInfoEveryCreateFailsAndNamesThePlace) {
    SceneBuilder b;
    b.null("Spawner").plugin("CustomObjHandler", "Varnix", "{ PLUG\n}\n");
    HostSession session(b.build(), "fogless.lws", moduleOptions());
    // Must precede `attachInstances`, which is where the instance is created and the service asked
    // for.
    session.host().withhold("LW Fog Info");

    try {
        session.attachInstances();
        FAIL() << "attach succeeded without \"LW Fog Info\"";
    } catch (const SessionError& e) {
        // The message has to lead to the place: scene file, item name with its ID, handler class
        // and plug-in name. The null is the scene's first item, hence 0x10000000.
        EXPECT_THAT(e.what(), HasSubstr("fogless.lws: item \"Spawner\" (0x10000000): plug-in "
                                        "CustomObjHandler \"Varnix\""));
        EXPECT_THAT(e.what(), HasSubstr("Couldn't get Fog Info"));
    }
    // The refused instance must not stay behind in the session's list.
    EXPECT_TRUE(session.plugins().empty());
    // A refused create gives back what it took.
    EXPECT_TRUE(session.host().acquired().empty());

    // Also a volumetric handler cannot be made.
    EXPECT_THROW(session.server("VolumetricHandler", "Varnix").create(), LoaderError);
}

} // namespace
} // namespace refhost::e2e
