#include "distribution/emitter_scaner.h"
#include "distribution/emitters.h"
#include "distribution/host_mesh.h"
#include "distribution/instance_transform.h"
#include "distribution/random.h"
#include "distribution/representative_choice.h"
#include "framework/plugin_exception.h"
#include "settings/instancer_settings.h"

#include <cmath>

namespace varnix {

namespace {

// The buffers of a particle system that the particle mode reads; absent ones are null.
struct ParticleBuffers {
    LWPSBufID enable, id, position, size, scale, rotation, velocity;

    ParticleBuffers(const LWPSysFuncs& f, LWPSysID psys)
        : enable(f.getBufID(psys, LWPSB_ENB)), id(f.getBufID(psys, LWPSB_ID)),
          position(f.getBufID(psys, LWPSB_POS)), size(f.getBufID(psys, LWPSB_SIZ)),
          scale(f.getBufID(psys, LWPSB_SCL)), rotation(f.getBufID(psys, LWPSB_ROT)),
          velocity(f.getBufID(psys, LWPSB_VEL)) {}
};

// The item's first particle system, or null when it has none (then the mesh emits).
LWPSysID firstParticleSystem(const DistributionHost& host, LWItemID item, LWPSysID** list) {
    const LWPSysFuncs* f = host.particles;
    if (!f || !f->getPSys || !f->getBufID || !f->getPCount || !f->getParticle) return nullptr;
    *list = f->getPSys(item);
    return *list ? (*list)[0] : nullptr;
}

// One instance per live particle. A system without an enable-state buffer counts every particle
// as alive, one without IDs numbers particles by their index, and one without positions emits
// nothing (there is nowhere to put the instances).
void particleEmitter(const InstancerSettings& instancer, const DistributionHost& host,
                     LWPSysID psys, LWPSysID* list, InstanceLists& lists) {
    const LWPSysFuncs& f = *host.particles;
    const ParticleBuffers buffers(f, psys);
    if (!buffers.position) return;
    const DistributionContext context(instancer, host, nullptr);
    const EmitterLocation none;
    const SourceId listValue = reinterpret_cast<SourceId>(list);

    const int count = f.getPCount(psys);
    for (int i = 0; i < count; ++i) {
        if (buffers.enable) {
            unsigned char state = 0;
            f.getParticle(buffers.enable, i, &state);
            if (state != LWPST_ALIVE) continue;
        }
        std::uint32_t id = static_cast<std::uint32_t>(i);
        if (buffers.id) f.getParticle(buffers.id, i, &id);
        const double r = elementHash(id);
        const int index = chooseRepresentativeFast(context, r, none);
        if (index == noRepresentative) continue;

        float v[3] = {0.0f, 0.0f, 0.0f};
        f.getParticle(buffers.position, i, v);
        Matrix34 p = translation(Vec3{v[0], v[1], v[2]});
        if (buffers.rotation) {
            f.getParticle(buffers.rotation, i, v);
            postMultiplyLinear(p, rotationHpb(v[0], v[1], v[2]));
        }
        if (buffers.scale) {
            f.getParticle(buffers.scale, i, v);
            postMultiplyLinear(p, scaling(Vec3{v[0], v[1], v[2]}));
        }
        if (buffers.size) {
            float s = 1.0f;
            f.getParticle(buffers.size, i, &s);
            postMultiplyLinear(p, scaling(Vec3{s, s, s}));
        }
        const PreparedRepresentative& rep =
            context.representatives[static_cast<std::size_t>(index)];
        instanceTransform(rep, p, r, context.seedBase, none, host.frame);
        if (buffers.velocity && rep.rotationType == RotationType::ParticleDirection) {
            // Along the particle's motion, in the instance's local frame.
            f.getParticle(buffers.velocity, i, v);
            const Vec3f d = normalize(Vec3f{v[0], v[1], v[2]});
            postMultiplyLinear(p, aimFrame(normalize(widen(d))));
        }
        InstanceNode node;
        if (makeInstanceNode(p, r, node)) lists.append(node, index, listValue + id);
    }
}

void meshPointEmitter(const InstancerSettings& instancer, const DistributionHost& host,
                      InstanceLists& lists) {
    const HostMesh unfrozen(host.objectInfo, instancer.item, 0);
    const HostMesh frozen(host.objectInfo, instancer.item, 1);
    if (!frozen || !frozen->scanPoints || !frozen->pntOtherPos) return;
    const int unfrozenCount = unfrozen.pointCount();
    const int frozenCount = frozen.pointCount();

    const DistributionContext context(instancer, host, frozen.get());
    EmitterScaner scaner;
    scaner.instancer = &instancer;
    scaner.context = &context;
    scaner.mesh = frozen.get();
    scaner.lists = &lists;
    scaner.count = frozenCount;
    scaner.skip = frozenCount == unfrozenCount ? 0 : unfrozenCount;
    if (scaner.count - scaner.skip <= 0) return; // no point would emit
    frozen->scanPoints(frozen.get(), &EmitterScaner::PointScan, &scaner);
    scaner.rethrowPending();
}

} // namespace

void EmitterScaner::scan(LWPntID point) {
    rethrowInContext("Exception thrown in EmitterScaner::scan(LWPntID)", [&] {
        const std::uint32_t c = counter++;
        // Only the first count − skip points emit: a subdivided mesh's extra points.
        if (static_cast<std::int64_t>(c) >= static_cast<std::int64_t>(count) - skip) return;
        const double r = elementHash(c);
        const EmitterLocation location{&point, 1, nullptr};
        const int index = chooseRepresentativeFast(*context, r, location);
        if (index == noRepresentative) return;
        float pos[3] = {0.0f, 0.0f, 0.0f};
        mesh->pntOtherPos(mesh, point, pos);
        Matrix34 b = context->itemFrame;
        b.setColumn(3, Vec3{pos[0], pos[1], pos[2]});
        emitInstance(*context, index, b, r, location, reinterpret_cast<SourceId>(point), *lists);
    });
}

void pointEmitter(const InstancerSettings& instancer, const DistributionHost& host,
                  InstanceLists& lists) {
    rethrowInContext("Exception thrown in OstrelInstanceObject::pointEmitter", [&] {
        LWPSysID* list = nullptr;
        if (const LWPSysID psys = firstParticleSystem(host, instancer.item, &list))
            particleEmitter(instancer, host, psys, list, lists);
        else
            meshPointEmitter(instancer, host, lists);
    });
}

} // namespace varnix
