/*
 * Runs the module's instancing code against a scene served by the reference host. start() builds
 * the scene, puts the host and its particle service on top, and only then lets the module acquire
 * its services; the destructor undoes this in reverse. Messages go to one process-wide list,
 * because the module's message function is a plain function with no scene to refer to.
 */
#include "tests/support/host_scene.h"

#include "framework/host/lwmeshes.h"
#include "framework/host_services.h"
#include "framework/plugin_exception.h"

#include <gtest/gtest.h>

namespace varnix::test {

namespace {

void recordMessage(const char* title, const char* text) {
    HostScene::messages().emplace_back(title ? title : "", text ? text : "");
}

} // namespace

std::vector<std::pair<std::string, std::string>>& HostScene::messages() {
    static std::vector<std::pair<std::string, std::string>> shown;
    return shown;
}

refhost::ObjectMesh polygonMesh(std::vector<refhost::MeshPoint> points,
                                std::vector<std::vector<std::uint32_t>> polygons) {
    refhost::ObjectMesh mesh;
    mesh.ensureSurface("Default");
    refhost::MeshLayer& layer = mesh.layers.emplace_back();
    layer.number = 1;
    layer.points = std::move(points);
    for (auto& vertices : polygons) {
        refhost::MeshPolygon& polygon = layer.polygons.emplace_back();
        polygon.vertices = std::move(vertices);
        polygon.surface = "Default";
    }
    return mesh;
}

// Reads through the module's object service, so the services must be acquired first. An item
// without a mesh gives an empty list.
std::vector<LWPntID> frozenPointHandles(refhost::ItemId item) {
    std::vector<LWPntID> handles;
    LWMeshInfo* mesh = hostServices.objectInfo->meshInfo(handleOf(item), 1);
    if (!mesh) return handles;
    mesh->scanPoints(
        mesh,
        [](void* data, LWPntID point) {
            static_cast<std::vector<LWPntID>*>(data)->push_back(point);
            return 0;
        },
        &handles);
    mesh->destroy(mesh);
    return handles;
}

HostScene::~HostScene() {
    instancers_.clear();
    // After a failed or missing start() there is nothing acquired to release.
    if (acquired_) releaseInstanceServices();
    resetHostServices();
    messageFunction = nullptr;
    messagesSuppressed = false;
    // The particle service goes before the host because its time function holds a raw pointer to
    // it.
    particles_.reset();
    host_.reset();
}

void HostScene::start(int frame) {
    scene_ = std::make_unique<refhost::Scene>(builder.build());
    host_ = std::make_unique<refhost::ServiceHost>(*scene_);
    host_->setFrame(frame);
    refhost::ServiceHost* host = host_.get();
    particles_ =
        std::make_unique<refhost::ParticleServices>(*scene_, [host] { return host->time(); });
    // Registered before the module acquires its services, so that the acquisition can find it.
    host_->setService(LWPSYSFUNCS_GLOBAL, refhost::ParticleServices::table());
    resetHostServices();
    hostServices.globalFunc = refhost::ServiceHost::globalFunc();
    // A failed assertion returns from start() here, which leaves acquired_ false.
    ASSERT_EQ(acquireInstanceServices(), nullptr);
    acquired_ = true;
    messages().clear();
    messagesSuppressed = false;
}

void HostScene::setFrame(int frame) {
    // The host moves first, so the services acquired next are those of the new frame.
    host_->setFrame(frame);
    ASSERT_EQ(acquireFrameServices(), nullptr);
}

void HostScene::showMessagesHere() {
    messageFunction = recordMessage;
}

} // namespace varnix::test
