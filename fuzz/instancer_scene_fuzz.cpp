// Builds a small scene from the input and runs the module over it in-process, as `varnix nodes`
// and `varnix preview` do: an emitter object whose mesh comes from the input carries an instancer
// whose settings come from the input, beside two objects to clone. The settings go through the
// scene's text load state; the instances are then built (node building) and drawn (the viewport
// preview into a small picture). Whatever the input, a load, build or drawing either works or
// fails with a message; nothing may crash, hang or read out of bounds.
//
// The input is the instancer's settings text, then a NUL byte, then the mesh: the point count
// (byte mod 9), three signed bytes per point (sixteenths of a unit), then polygons, each a byte
// whose low bit picks three or four corners followed by one byte per corner (mod the point count).
// Settings name objects by item ID: 268435456 (0x10000000) is "Rock", 268435457 the emitter,
// 268435458 "Tree".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "distribution/build_nodes.h"
#include "distribution/instance_lists.h"
#include "framework/host/lwhandler.h"
#include "framework/lwp_plugin.h"
#include "framework/module_descriptor.h"
#include "framework/plugin_exception.h"
#include "instancer/ostrel_instance_object.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/session/host_session.h"
#include "refhost/session/session_error.h"
#include "refhost/viewport/picture_canvas.h"
#include "refhost/viewport/scene_preview.h"

namespace {

refhost::ObjectMesh meshOf(std::string_view bytes) {
    refhost::ObjectMesh mesh;
    refhost::MeshLayer& layer = mesh.layers.emplace_back();
    if (bytes.empty()) return mesh;
    const std::size_t points = static_cast<unsigned char>(bytes[0]) % 9;
    std::size_t at = 1;
    const auto next = [&] { return at < bytes.size() ? static_cast<signed char>(bytes[at++]) : 0; };
    for (std::size_t i = 0; i < points; ++i) {
        const auto coordinate = [&] { return static_cast<float>(next()) / 16.0f; };
        const float x = coordinate(), y = coordinate(), z = coordinate();
        layer.points.push_back({x, y, z});
    }
    while (points > 0 && at < bytes.size()) {
        refhost::MeshPolygon polygon;
        const std::size_t corners = 3 + (static_cast<unsigned char>(bytes[at++]) & 1);
        for (std::size_t k = 0; k < corners; ++k)
            polygon.vertices.push_back(
                static_cast<std::uint32_t>(static_cast<unsigned char>(next()) % points));
        layer.polygons.push_back(std::move(polygon));
    }
    return mesh;
}

// The instances, one small batch at a time, as `varnix nodes` builds them.
void buildNodes(refhost::HostSession& session) {
    for (const refhost::AttachedPlugin& plugin : session.plugins()) {
        if (plugin.className != LWCUSTOMOBJ_HCLASS) continue;
        // The session created the instance through the module's create: an OstrelInstanceObject.
        const auto* instancer = static_cast<const varnix::OstrelInstanceObject*>(
            static_cast<const varnix::LWPPlugin*>(plugin.instance.get()));
        try {
            varnix::buildNodesInBatches(*instancer, varnix::DistributionHost::fromServices(), 64,
                                        [](const varnix::InstanceLists&) {});
        } catch (const varnix::PluginException&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\0'), input.size());

    refhost::SceneBuilder builder;
    builder.object("Rock", refhost::unitCube(0.1));
    builder.object("Emitter", meshOf(input.substr(std::min(split + 1, input.size()))))
        .plugin(LWCUSTOMOBJ_HCLASS, "Varnix", std::string(input.substr(0, split)));
    builder.object("Tree", refhost::unitCube(0.2));
    builder.camera("Camera").position({0, 0, -5});

    refhost::SessionOptions options;
    options.inProcessModule = &_mod_descrip;
    try {
        refhost::HostSession session(builder.build(), "fuzz.lws", options);
        session.attachInstances();
        buildNodes(session);
        for (const refhost::ViewKind view : {refhost::ViewKind::Camera, refhost::ViewKind::Top}) {
            refhost::PreviewOptions preview;
            preview.view = view;
            preview.width = 48;
            preview.height = 32;
            refhost::RasterCanvas picture(preview.width, preview.height,
                                          refhost::kViewportBackground);
            refhost::drawPreview(session, preview, picture);
        }
    } catch (const refhost::SessionError&) {
    }
    return 0;
}
