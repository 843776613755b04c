#include "distribution/distribution_context.h"

#include "distribution/random.h"
#include "framework/host_services.h"
#include "settings/instancer_settings.h"

#include <cmath>

namespace varnix {

namespace {

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

Vec3 finiteOr(const SettingsVector& v, double fallback) {
    return {finiteOr(v[0], fallback), finiteOr(v[1], fallback), finiteOr(v[2], fallback)};
}

} // namespace

DistributionHost DistributionHost::fromServices() {
    DistributionHost host;
    host.itemInfo = hostServices.itemInfo;
    host.objectInfo = hostServices.objectInfo;
    host.particles = hostServices.psysFuncs;
    if (const LWTimeInfo* time = hostServices.timeInfo) {
        host.time = time->time;
        host.frame = time->frame;
    }
    return host;
}

Vec3 DistributionHost::param(LWItemID item, LWItemParam which) const {
    LWDVector v = {0.0, 0.0, 0.0};
    if (itemInfo && itemInfo->param) itemInfo->param(item, which, time, v);
    return {v[0], v[1], v[2]};
}

Matrix34 DistributionHost::itemTransform(LWItemID item) const {
    const Matrix34 axes =
        Matrix34::fromColumns(param(item, LWIP_RIGHT), param(item, LWIP_UP),
                              param(item, LWIP_FORWARD), param(item, LWIP_W_POSITION));
    const Vec3 pivot = param(item, LWIP_PIVOT);
    return axes * translation(Vec3{} - pivot);
}

bool DistributionHost::itemExists(LWItemID item) const {
    if (item == LWITEM_NULL || !itemInfo || !itemInfo->first || !itemInfo->next) return false;
    for (LWItemType type : {LWI_OBJECT, LWI_LIGHT, LWI_CAMERA})
        for (LWItemID i = itemInfo->first(type, LWITEM_NULL); i != LWITEM_NULL;
             i = itemInfo->next(i))
            if (i == item) return true;
    return false;
}

DistributionContext::DistributionContext(const InstancerSettings& instancer,
                                         const DistributionHost& runHost, LWMeshInfo* frozenMesh)
    : host(runHost), item(instancer.item), seedBase(varnix::seedBase(instancer.seed)) {
    itemFrame =
        Matrix34::fromColumns(host.param(item, LWIP_RIGHT), host.param(item, LWIP_UP),
                              host.param(item, LWIP_FORWARD), host.param(item, LWIP_W_POSITION));
    itemFrameInverseLinear = inverseLinear(itemFrame);

    representatives.reserve(instancer.representatives.size());
    for (const RepresentativeSettings& s : instancer.representatives) {
        PreparedRepresentative& p = representatives.emplace_back();
        p.rotationType = s.rotationType;
        p.orientation = s.orientation;
        p.scaleType = s.scaleType;
        p.rotationMin = finiteOr(s.rotationMin, 0.0);
        p.rotationMax = finiteOr(s.rotationMax, 0.0);
        p.rotationStep = finiteOr(s.rotationStep, 0.0);
        p.scaleMin = finiteOr(s.scaleMin, 1.0);
        p.scaleMax = finiteOr(s.scaleMax, 1.0);
        p.density = std::isfinite(s.density) && s.density > 0.0 ? s.density : 0.0;
        if ((s.rotationType == RotationType::PointAt ||
             s.rotationType == RotationType::PointAtHeading) &&
            host.itemExists(s.target)) {
            p.hasTarget = true;
            p.targetPosition = host.param(s.target, LWIP_W_POSITION);
        }
        p.densityMap = WeightMap(frozenMesh, s.densityMap);
        p.scaleMap = WeightMap(frozenMesh, s.scaleMap);
    }
}

} // namespace varnix
