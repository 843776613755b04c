#include "refhost/services/surface_functions.h"

#include "framework/host/lwenvel.h"
#include "framework/host/lwsurf.h"
#include "framework/host/lwtxtr.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/services/frozen_surfaces.h"
#include "refhost/services/service_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace refhost {
namespace {

// Two objects with a surface "Paint" each (one also has "Glass", textured and enveloped), shown by
// items named as the host names clones and layers. Every test runs twice: outside a render, and
// as a render pass sees the surfaces, looked up once (the answers must be the same).
struct SurfaceFixture : ::testing::TestWithParam<bool> {
    std::unique_ptr<Scene> scene;
    std::unique_ptr<ServiceHost> host;
    std::unique_ptr<FrozenSurfaces> frozen;
    LWSurfaceFuncs* f = nullptr;

    void SetUp() override {
        ObjectMesh rock = unitCube(1.0, "Paint");
        Surface& glass = rock.ensureSurface("Glass");
        glass.setScalar(surface_channel::kTransparency, 0.5);
        glass.options[surface_channel::kSidedness] = 3;
        Envelope ior;
        ior.setKey(Key::linear(0.0, 1.0));
        ior.setKey(Key::linear(1.0, 2.0));
        glass.channel(surface_channel::kIor)->envelopes[0] = ior;
        TextureBlock block;
        block.channel = "Transparency";
        glass.blocks.push_back(block);
        SceneBuilder b;
        b.object("Rock:Layer1 (2)").mesh(rock);
        b.object("Tree").mesh(unitCube(1.0, "Paint"));
        scene = std::make_unique<Scene>(b.build());
        host = std::make_unique<ServiceHost>(*scene);
        f = static_cast<LWSurfaceFuncs*>(ServiceHost::globalFunc()("Surface Functions 2", 0));
        if (GetParam()) {
            frozen = std::make_unique<FrozenSurfaces>(*scene);
            host->setFrozenSurfaces(frozen.get());
        }
    }
    void TearDown() override {
        if (frozen) host->setFrozenSurfaces(nullptr);
        frozen.reset();
        host.reset();
        scene.reset();
    }

    static int count(LWSurfaceID* list) {
        int n = 0;
        while (list && list[n])
            ++n;
        return n;
    }
};

TEST_P(SurfaceFixture, LookupWithinAnObjectAndSceneWide) {
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(count(f->byName("Paint", nullptr)), 2);
    EXPECT_EQ(count(f->byName("Paint", "Rock")), 1);
    EXPECT_EQ(count(f->byName("Paint", "Tree")), 1);
    EXPECT_NE(f->byName("Paint", "Rock")[0], f->byName("Paint", "Tree")[0]);
    EXPECT_EQ(f->byName("Glass", "Tree"), nullptr);
    EXPECT_EQ(f->byName("Nothing", nullptr), nullptr);
    EXPECT_EQ(count(f->byObject("Rock")), 2);
    LWSurfaceID glass = f->byName("Glass", "Rock")[0];
    EXPECT_STREQ(f->name(glass), "Glass");
    EXPECT_STREQ(f->sceneObject(glass), "Rock");
    int walked = 0;
    for (LWSurfaceID s = f->first(); s; s = f->next(s))
        ++walked;
    EXPECT_EQ(walked, 3);
}

TEST_P(SurfaceFixture, ChannelsAtTheCurrentTime) {
    LWSurfaceID glass = f->byName("Glass", nullptr)[0];
    EXPECT_EQ(f->getInt(glass, "Sidedness"), 3);
    EXPECT_EQ(f->getInt(glass, "NoSuchChannel"), 0);
    EXPECT_DOUBLE_EQ(*f->getFlt(glass, "Transparency"), 0.5);
    EXPECT_EQ(f->getFlt(glass, "NoSuchChannel"), nullptr);
    EXPECT_NEAR(*f->getFlt(glass, "IOR"), 1.0, 1e-12);
    host->setTime(1.0);
    EXPECT_NEAR(*f->getFlt(glass, "IOR"), 2.0, 1e-12);
    const double* color = f->getFlt(glass, "BaseColor");
    ASSERT_NE(color, nullptr);
    EXPECT_NEAR(color[2], 200.0 / 255.0, 1e-12);
    // The envelope itself, through "Animation Envelopes".
    const LWEnvelopeID ior = f->getEnv(glass, "IOR");
    ASSERT_NE(ior, nullptr);
    const auto* envelopes =
        static_cast<LWEnvelopeFuncs*>(ServiceHost::globalFunc()("Animation Envelopes", 0));
    EXPECT_NEAR(envelopes->evaluate(ior, 0.5), 1.5, 1e-12);
    EXPECT_EQ(f->getEnv(glass, "Transparency"), nullptr) << "a constant channel has none";
}

TEST_P(SurfaceFixture, TexturedChannelsHaveATextureHandle) {
    LWSurfaceID glass = f->byName("Glass", nullptr)[0];
    LWTextureID t = f->getTex(glass, "Transparency");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(f->getTex(glass, "Transparency"), t);
    EXPECT_EQ(f->getTex(glass, "IOR"), nullptr);
    auto* textures =
        static_cast<LWTextureFuncs*>(ServiceHost::globalFunc()("Texture Functions 2", 0));
    EXPECT_STREQ(textures->name(t), "Transparency");
}

TEST_P(SurfaceFixture, ForeignHandlesAreUnknownSurfaces) {
    int notASurface = 0;
    auto foreign = reinterpret_cast<LWSurfaceID>(&notASurface);
    EXPECT_EQ(f->getFlt(foreign, "Transparency"), nullptr);
    EXPECT_EQ(f->getInt(foreign, "Sidedness"), 0);
    EXPECT_EQ(f->name(foreign), nullptr);
}

INSTANTIATE_TEST_SUITE_P(OutsideAndInARenderPass, SurfaceFixture, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Frozen" : "Live"; });

} // namespace
} // namespace refhost
