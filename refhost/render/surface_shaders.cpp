#include "refhost/render/surface_shaders.h"

#include <set>
#include <string>

#include "refhost/formats/lwo2_surface.h"
#include "refhost/session/session_error.h"
#include "refhost/state/binary_load_state.h"

namespace refhost::render {

SurfaceShaders::SurfaceShaders(HostSession& session) {
    std::set<const ObjectMesh*> seen;
    std::vector<std::pair<const Surface*, std::size_t>> owners;
    instances_.reserve(64);
    for (const auto& item : session.scene().items(ItemType::Object)) {
        const ObjectMesh* mesh = item->object.mesh.get();
        if (!mesh || !seen.insert(mesh).second) continue;
        for (const Surface& surface : mesh->surfaces) {
            for (const TextureBlock& block : surface.blocks) {
                std::string server;
                std::vector<std::uint8_t> data;
                if (!block.enabled || !lwo2::shaderFunction(block, server, data)) continue;
                if (!session.serves(LWSHADER_HCLASS, server)) continue;
                const std::string place = "surface \"" + surface.name + "\": shader \"" + server + "\"";
                try {
                    Instance instance = session.server(LWSHADER_HCLASS, server)
                                            .create(const_cast<Surface*>(&surface));
                    BinaryLoadState state(std::string(data.begin(), data.end()));
                    if (const LWError error = instance.load(state.state()))
                        throw SessionError(session.sceneFile() + ": " + place +
                                           ": load failed: " + error);
                    instances_.push_back(std::move(instance));
                    owners.push_back({&surface, instances_.size() - 1});
                } catch (const SessionError&) {
                    throw;
                } catch (const std::exception& e) {
                    throw SessionError(session.sceneFile() + ": " + place + ": " + e.what());
                }
            }
        }
    }
    for (const auto& [surface, index] : owners)
        bySurface_[surface].push_back(&instances_[index]);
}

const std::vector<Instance*>& SurfaceShaders::of(const Surface& surface) const {
    static const std::vector<Instance*> none;
    auto it = bySurface_.find(&surface);
    return it == bySurface_.end() ? none : it->second;
}

std::vector<Instance*> SurfaceShaders::all() {
    std::vector<Instance*> list;
    for (Instance& i : instances_)
        list.push_back(&i);
    return list;
}

} // namespace refhost::render
