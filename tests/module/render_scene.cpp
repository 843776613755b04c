/*
 * Assembles a one-instancer scene in a builder, serves it to the module linked into the test, and
 * reads pixels back from the rendered frame. The constructor lays down the fixed items, and
 * callers then adjust surfaces, lights and options. `start()` turns the builder's scene into a
 * session, which `render()` draws from, so setup comes first, then `start()`, then `render()`.
 */
#include "tests/module/render_scene.h"

#include "framework/host/lwhandler.h"
#include "framework/module_descriptor.h"
#include "refhost/render/frame_renderer.h"
#include "refhost/scene/mesh_factory.h"
#include "tests/support/host_scene.h"

#include <cstdint>
#include <utility>

namespace varnix::test {
namespace {

// The instancer's saved data: one object to clone, the item 0x10000000 (the representative is
// the scene's first object), its own transform replaced by the instance's ("Replace Base
// Transform"), every other setting at its default.
std::string cloneFirstObject() {
    return "{ PLUG\n"
           "  { EMOB\n"
           "    1162694466\n    1604\n    1\n    1.0\n    \"\"\n    268435456\n    2\n    0\n"
           "    0 0 0\n    0 0 0\n    0 0 0\n    0\n    0\n    1\n    1 1 1\n    1 1 1\n"
           "    \"\"\n"
           "  }\n"
           "}\n";
}

} // namespace

// Appends to the mesh's first layer, which must already exist, so repeated calls put several quads
// in one mesh.
void addFacingQuad(refhost::ObjectMesh& mesh, double s, double z, const std::string& surface) {
    refhost::MeshLayer& layer = mesh.layers.front();
    // Taken before the points are added: on a layer that already holds 4 points, the new quad uses
    // indices 4 to 7.
    const auto first = static_cast<std::uint32_t>(layer.points.size());
    const float fs = static_cast<float>(s), fz = static_cast<float>(z);
    // Clockwise as seen from -Z, which makes the face look at the camera; the reverse order would
    // turn it away.
    for (auto [x, y] : {std::pair{-fs, -fs}, {-fs, fs}, {fs, fs}, {fs, -fs}})
        layer.points.push_back({x, y, fz});
    refhost::MeshPolygon& quad = layer.polygons.emplace_back();
    quad.vertices = {first, first + 1, first + 2, first + 3};
    quad.surface = surface;
    mesh.ensureSurface(surface);
}

refhost::ObjectMesh facingQuad(const std::string& surface) {
    refhost::ObjectMesh mesh = polygonMesh({}, {});
    mesh.layers.front().polygons.clear();
    addFacingQuad(mesh, 0.5, -0.5, surface);
    return mesh;
}

Pixel RenderedImage::at(int x, int y) const {
    // Four floats of colour but one of depth per pixel: index 40 reads rgba[160] to rgba[163] and
    // depth[40].
    const std::size_t i = image.index(x, y);
    return {image.rgba[4 * i], image.rgba[4 * i + 1], image.rgba[4 * i + 2], image.rgba[4 * i + 3],
            image.depth[i]};
}

// The representative has to be the first object added, because the instancer's saved data refers
// to it by the id 0x10000000.
RenderScene::RenderScene(refhost::ObjectMesh mesh) {
    // Far below everything the tests look at, so that its own host shadows fall nowhere they
    // look; the instance replaces its transform and stands at the instancer.
    representative =
        builder.object("Representative", std::move(mesh)).position({0, -1000, 0});
    refhost::ObjectProperties& o = builder.scene().item(representative)->object;
    // Neither flag stops the object casting shadows, hence the distance as well.
    o.unseenByCamera = true;
    o.unseenByRays = true;
    instancer = builder.null("Instancer").plugin(LWCUSTOMOBJ_HCLASS, "Varnix", cloneFirstObject());
    camera = builder.camera("Camera").position({0, 0, -5});
    refhost::Scene& scene = builder.scene();
    scene.ambient.intensity = 0.0;
    scene.backdrop = refhost::Backdrop{};
    scene.render.rayTraceShadows = true;
    scene.render.rayTraceReflection = true;
    scene.render.rayTraceRefraction = true;
}

refhost::Surface& RenderScene::surface() {
    return builder.scene().item(representative)->object.mesh->ensureSurface("Default");
}

refhost::ItemBuilder RenderScene::light(refhost::LightType type, refhost::Vec3 position) {
    refhost::ItemBuilder l = builder.light("Light", type).position(position);
    l.color({1, 1, 1}).intensity(1.0);
    return l;
}

// Only records the request for `start()` to act on, so a later call changes nothing. With
// `enabled` false the filter is still added, but switched off.
void RenderScene::withPixelFilter(bool enabled) {
    pixelFilter_ = true;
    pixelFilterEnabled_ = enabled;
}

void RenderScene::start() {
    builder.plugin(LWVOLUMETRIC_HCLASS, "Varnix",
                   justCastShadows_ ? "{ PLUG\n  { SHAD\n    1229870166\n    1\n  }\n}\n"
                                    : "{ PLUG\n}\n");
    if (pixelFilter_) {
        builder.plugin(LWPIXELFILTER_HCLASS, "Varnix", "{ PLUG\n}\n");
        // `back()` is the filter just added, so nothing may be added in between.
        builder.scene().plugins.back().enabled = pixelFilterEnabled_;
    }
    refhost::SessionOptions options;
    options.inProcessModule = &_mod_descrip;
    options.contentDirectory = contentDirectory;
    session_ = std::make_unique<refhost::HostSession>(builder.build(), "render_scene.lws", options);
    session_->attachInstances();
}

RenderedImage RenderScene::render(int size, int threads) {
    refhost::render::FrameRenderer renderer(*session_, {size, size, 1, threads});
    return {renderer.render(session_->host().frame())};
}

} // namespace varnix::test
