// A scene served in-process by the reference host, with the module's service slots filled from
// it as an activation and a create would, and instancers built on its items.
//
//   HostScene s;
//   auto grid = s.builder.object("Grid", refhost::gridMesh(3, 3));
//   s.start();
//   InstancerSettings& settings = s.instancer(grid);               // the distribution's view
//   OstrelInstanceObject& handler = s.instancer<OstrelInstanceObject>(grid); // the handler's
#pragma once

#include "framework/host/lwtypes.h"
#include "refhost/particles/particle_services.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/services/service_host.h"
#include "settings/instancer_settings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace varnix::test {

inline LWItemID handleOf(refhost::ItemId id) {
    return reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(id));
}

// A one-layer mesh with the given points and FACE polygons (point indices per polygon).
refhost::ObjectMesh polygonMesh(std::vector<refhost::MeshPoint> points,
                                std::vector<std::vector<std::uint32_t>> polygons);

// The point handles of `item`'s frozen mesh in scan order, as the emitters see them.
std::vector<LWPntID> frozenPointHandles(refhost::ItemId item);

class HostScene {
public:
    HostScene() = default;
    // Instancers go first, then the module's services, then the host.
    ~HostScene();
    HostScene(const HostScene&) = delete;
    HostScene& operator=(const HostScene&) = delete;

    refhost::SceneBuilder builder;

    // Builds the scene, starts the host at `frame` (serving the items' particle emitters through
    // "Particle Services") and acquires the module's services.
    void start(int frame = 0);
    // Moves the host to `frame` and refreshes the per-frame services, as newTime does.
    void setFrame(int frame);
    refhost::ServiceHost& host() { return *host_; }
    refhost::Scene& scene() { return *scene_; }

    // A new instancer on `item`, owned by this scene: the plain settings record by default, or any
    // type constructed from the item's handle (the instancer's handler object).
    template <class Instancer = InstancerSettings> Instancer& instancer(refhost::ItemId item) {
        auto owned = std::make_shared<Instancer>(handleOf(item));
        Instancer& made = *owned;
        instancers_.push_back(std::move(owned));
        showMessagesHere();
        return made;
    }

    // Host information messages shown since start: (title, text) pairs.
    static std::vector<std::pair<std::string, std::string>>& messages();

private:
    // The information message function is remembered at every handler construction.
    static void showMessagesHere();

    std::unique_ptr<refhost::Scene> scene_;
    std::unique_ptr<refhost::ServiceHost> host_;
    std::unique_ptr<refhost::ParticleServices> particles_;
    std::vector<std::shared_ptr<void>> instancers_;
    bool acquired_ = false;
};

} // namespace varnix::test
