#include "distribution/emitter_scaner.h"
#include "distribution/emitters.h"
#include "distribution/host_mesh.h"
#include "distribution/random.h"
#include "distribution/representative_choice.h"
#include "framework/plugin_exception.h"
#include "settings/instancer_settings.h"

#include <algorithm>
#include <cmath>

namespace varnix {

namespace {

// Bound the shortest-edge search starts with.
constexpr double unboundedLength = 1e14;

// Index s of the shortest edge rest[s] → rest[(s + 1) mod n], other than `except` (−1: none);
// a strictly shorter edge replaces the current one, so the lowest index wins ties. −1 when no
// edge is shorter than the bound (e.g. NaN positions).
int shortestEdge(const std::vector<Vec3f>& rest, int except) {
    const int n = static_cast<int>(rest.size());
    int best = -1;
    double bound = unboundedLength;
    for (int i = 0; i < n; ++i) {
        if (i == except) continue;
        const double len = length(widen(rest[(i + 1) % n]) - widen(rest[i]));
        if (len < bound) {
            bound = len;
            best = i;
        }
    }
    return best;
}

// From the centre to the middle of edge s in world space, normalized in single precision.
Vec3f edgeDirection(const std::vector<Vec3f>& world, int s, Vec3 centre) {
    const int n = static_cast<int>(world.size());
    const Vec3f mid = (world[s] + world[(s + 1) % n]) * 0.5f;
    const Vec3f c{static_cast<float>(centre.x), static_cast<float>(centre.y),
                  static_cast<float>(centre.z)};
    return normalize(mid - c);
}

} // namespace

void EmitterScaner::scan(LWPolID polygon) {
    rethrowInContext("Exception thrown in EmitterScaner::scan(LWPolID)", [&] {
        const std::uint32_t c = counter++;
        const int n = mesh->polSize(mesh, polygon);
        if (n < 3) return;

        // Corners, with world (final) and rest positions.
        corners.resize(static_cast<std::size_t>(n));
        world.resize(static_cast<std::size_t>(n));
        rest.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            corners[i] = mesh->polVertex(mesh, polygon, i);
            float p[3] = {0.0f, 0.0f, 0.0f};
            mesh->pntOtherPos(mesh, corners[i], p);
            world[i] = {p[0], p[1], p[2]};
            float q[3] = {0.0f, 0.0f, 0.0f};
            mesh->pntBasePos(mesh, corners[i], q);
            rest[i] = {q[0], q[1], q[2]};
        }

        const double r = elementHash(c);
        const EmitterLocation location{corners.data(), n, polygon};
        const int index = chooseRepresentativeFast(*context, r, location);
        if (index == noRepresentative) return;

        // Normal (single precision) and centre (double precision).
        const Vec3f normal = normalize(cross(world[n - 1] - world[1], world[0] - world[1]));
        Vec3 centre;
        for (const Vec3f& w : world)
            centre = centre + widen(w);
        centre = centre * (1.0 / n);

        // The instance's Y axis stands on the normal; X and Z follow the item's axes through
        // the smallest rotation.
        Matrix34 b = context->itemFrame;
        b.setColumn(3, centre);
        const Vec3 localNormal =
            normalize(applyLinear(context->itemFrameInverseLinear, widen(normal)));
        postMultiplyLinear(b, rotationBetween(upVector, localNormal));

        const int rotationType =
            context->representatives[static_cast<std::size_t>(index)].rotationType;
        if (rotationType == RotationType::PointAtShortest ||
            rotationType == RotationType::ParkingLot) {
            // Z towards the middle of the shortest edge (rest lengths).
            // With no edge under the bound (NaN rest positions) the first edge stands.
            const int s = std::max(0, shortestEdge(rest, -1));
            Vec3f d = edgeDirection(world, s, centre);
            if (rotationType == RotationType::ParkingLot && n > 3) {
                // Of the two shortest edges, the one whose direction climbs more in world Z.
                const int s2 = shortestEdge(rest, s);
                if (s2 >= 0) {
                    const Vec3f d2 = edgeDirection(world, s2, centre);
                    if (d2.z > d.z) d = d2;
                }
            }
            const Vec3 dl = normalize(applyLinear(inverseLinear(b), widen(d)));
            postMultiplyLinear(b, aimFrame(dl));
        }
        emitInstance(*context, index, b, r, location, reinterpret_cast<SourceId>(polygon), *lists);
    });
}

void polygonEmitter(const InstancerSettings& instancer, const DistributionHost& host,
                    InstanceLists& lists) {
    rethrowInContext("Exception thrown in OstrelInstanceObject::polygonEmitter", [&] {
        const HostMesh frozen(host.objectInfo, instancer.item, 1);
        if (!frozen || !frozen->scanPolys || !frozen->polSize || !frozen->polVertex ||
            !frozen->pntOtherPos || !frozen->pntBasePos)
            return;
        const DistributionContext context(instancer, host, frozen.get());
        EmitterScaner scaner;
        scaner.instancer = &instancer;
        scaner.context = &context;
        scaner.mesh = frozen.get();
        scaner.lists = &lists;
        scaner.count = frozen.pointCount();
        frozen->scanPolys(frozen.get(), &EmitterScaner::PolygonScan, &scaner);
        scaner.rethrowPending();
    });
}

} // namespace varnix
