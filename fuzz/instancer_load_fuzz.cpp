// Feeds arbitrary data to an instancer's load, through the reference host's text load state (the
// encoding of scene files) or its binary load state (the encoding of object files): the chunk
// registry and the representative list reader must reject whatever they cannot use without
// crashing, reading out of bounds or allocating without bound. An accepted load must save again.
//
// The first input byte picks the encoding (even: text, odd: binary); the rest is the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/host_services.h"
#include "instancer/ostrel_instance_object.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/services/service_host.h"
#include "refhost/state/binary_load_state.h"
#include "refhost/state/binary_save_state.h"
#include "refhost/state/text_load_state.h"
#include "refhost/state/text_save_state.h"

namespace {

// One host for the whole run: a null instancer and two objects to clone.
struct FuzzHost {
    refhost::Scene scene;
    refhost::ServiceHost* host = nullptr;
    refhost::ItemId instancer = 0;

    FuzzHost() {
        refhost::SceneBuilder b;
        b.object("Rock", refhost::unitCube());
        b.object("Tree", refhost::unitCube(2.0));
        instancer = b.null("Scatter");
        scene = b.build();
        host = new refhost::ServiceHost(scene);
        varnix::hostServices.globalFunc = host->globalFunc();
        if (varnix::acquireInstanceServices() != nullptr) std::abort();
    }
};

FuzzHost& fuzzHost() {
    static FuzzHost instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzHost& fh = fuzzHost();
    if (size == 0) return 0;
    const bool text = (data[0] & 1) == 0;
    std::string payload(reinterpret_cast<const char*>(data + 1), size - 1);

    varnix::OstrelInstanceObject object(
        reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(fh.instancer)));
    if (text) {
        refhost::TextLoadState in(std::move(payload));
        object.load(in.state());
        refhost::TextSaveState out;
        object.save(out.state());
    } else {
        refhost::BinaryLoadState in(std::move(payload));
        object.load(in.state());
        refhost::BinarySaveState out;
        object.save(out.state());
    }
    // The object must stay usable: at least one entry, the edited one among them.
    if (object.representatives.empty() || object.editIndex < 0 ||
        object.editIndex >= static_cast<int>(object.representatives.size()))
        std::abort();
    return 0;
}
