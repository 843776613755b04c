// The instancer's render path: what the renderer's set-up asks of every instancer once per frame
// time. Nodes become RenderInstances over the module's cached representative geometry; a surface
// emitter hands over one SurfaceQuery per geometry group instead, whose instances are made
// along each ray.
#include "instancer/ostrel_instance_object.h"

#include "distribution/distribution_context.h"
#include "distribution/instance_lists.h"
#include "distribution/surface_emitter_mesh.h"
#include "framework/host/lwhandler.h"
#include "framework/host/lwrender.h"
#include "framework/host_services.h"
#include "framework/plugin_exception.h"
#include "spatial/host_object_info.h"
#include "spatial/render_instance.h"
#include "spatial/representative_cache.h"
#include "spatial/surface_query.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace varnix {

namespace {

constexpr const char* serverName = "Varnix";

} // namespace

bool OstrelInstanceObject::disabledOnItem() const {
    const LWItemInfo* info = hostServices.itemInfo;
    if (!info || !info->server || !info->serverFlags) return false;
    for (int i = 1;; ++i) {
        const char* name = info->server(item, LWCUSTOMOBJ_HCLASS, i);
        if (!name) return false;
        if (std::strcmp(name, serverName) == 0 &&
            (info->serverFlags(item, LWCUSTOMOBJ_HCLASS, i) & LWSRVF_DISABLED) != 0)
            return true;
    }
}

void OstrelInstanceObject::addInstanceNode(const std::array<IntersectableList*, 3>& lists,
                                           const RepresentativeGeometry& geometry,
                                           const InstanceNode& node, std::uintptr_t sourceId) {
    rethrowInContext("Exception thrown in OstrelInstanceObject::addInstanceNode", [&] {
        for (std::size_t g = 0; g < lists.size(); ++g)
            if (const Intersectable* group = geometry.groups[g])
                lists[g]->push_back(std::make_unique<RenderInstance>(sourceId, group, node));
    });
}

void OstrelInstanceObject::surfaceEmitter(const std::array<IntersectableList*, 3>& lists) const {
    rethrowInContext("Exception thrown in OstrelInstanceObject::surfaceEmitter", [&] {
        RepresentativeCache& cache = representativeCache();
        // The groups any representative has, and the bounds of each over all of them: a cell's
        // box grown by them holds whatever instance the cell shows.
        std::array<Box, 3> bounds;
        bool anyGroup = false;
        for (const RepresentativeSettings& entry : representatives) {
            const RepresentativeGeometry g = cache.access(entry.object);
            for (std::size_t j = 0; j < bounds.size(); ++j) {
                if (!g.groups[j]) continue;
                unite(bounds[j], g.groups[j]->box);
                anyGroup = true;
            }
        }
        if (!anyGroup) return;

        auto mesh = std::make_shared<SurfaceEmitterMesh>();
        if (!readSurfaceEmitterMesh(*this, DistributionHost::fromServices(), *mesh)) return;
        if (mesh->polygonCount() == 0) return;
        // Every instance shows the first representative; a group it lacks shows nothing.
        const RepresentativeGeometry shown = cache.access(representatives.front().object);
        for (std::size_t j = 0; j < lists.size(); ++j)
            if (shown.groups[j])
                lists[j]->push_back(std::make_unique<SurfaceQuery>(mesh, shown.groups[j], bounds[j],
                                                                   this, hostObjectInfo()));
    });
}

void OstrelInstanceObject::getNodes(IntersectableList& opaque, IntersectableList& refractive,
                                    IntersectableList& seeThrough) {
    rethrowInContext("Exception thrown in OstrelInstanceObject::getNodes", [&] {
        if (disabledOnItem()) return;
        const std::array<IntersectableList*, 3> lists{&opaque, &refractive, &seeThrough};

        RepresentativeCache& cache = representativeCache();
        std::vector<RepresentativeGeometry> geometry;
        geometry.reserve(representatives.size());
        for (RepresentativeSettings& entry : representatives) {
            checkObject(entry);
            geometry.push_back(cache.get(entry.object));
        }

        if (isSurfaceEmitter(*this, DistributionHost::fromServices())) {
            surfaceEmitter(lists);
            return;
        }

        InstanceLists nodes;
        buildNodes(nodes);
        // Room for every node in each group some representative has, made once.
        for (std::size_t g = 0; g < lists.size(); ++g)
            if (std::any_of(geometry.begin(), geometry.end(),
                            [g](const RepresentativeGeometry& r) { return r.groups[g]; }))
                lists[g]->reserve(lists[g]->size() + nodes.size());
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            const RepresentativeGeometry& g =
                geometry[static_cast<std::size_t>(nodes.representativeIndex[k])];
            if (g.hasGeometry()) addInstanceNode(lists, g, nodes.nodes[k], nodes.sourceId[k]);
        }
    });
}

} // namespace varnix
