/*
 * Copies a light's settings from the host into plain values, so that shading can use them without
 * asking again. The list walks the host's light items in their own order and reads each active one
 * at the same time. Colours leave here with intensity applied, and placement is in world space.
 */
#include "render/light_facts.h"

#include "framework/host/lwlight.h"
#include "framework/host/lwrender.h"
#include "framework/host_services.h"
#include "render/item_vectors.h"

namespace varnix {

LightFacts LightFacts::read(LWItemID light, double time) {
    LightFacts l;
    l.item = light;
    // These are the values a caller gets when a service is absent: a distant light without shadows
    // or falloff, whose colours stay at their black default and so add nothing.
    l.type = LWLIGHT_DISTANT;
    l.shadowType = LWLSHAD_OFF;
    l.falloff = LWLFALL_OFF;
    const LWLightInfo* info = hostServices.lightInfo;
    const LWItemInfo* items = hostServices.itemInfo;
    if (!info || !items) return l;
    double c[3] = {0, 0, 0};
    l.type = info->type(light);
    l.flags = info->flags(light);
    l.shadowType = info->shadowType(light);
    l.falloff = info->falloff(light);
    l.range = info->range(light, time);
    l.quality = info->quality(light);
    info->color(light, time, c);
    l.colour = Colour::from(c);
    info->shadowColor(light, time, c);
    // The array is reused, so the light's colour had to be copied out before this call overwrote
    // it.
    l.shadowColour = Colour::from(c) * info->intensity(light, time);
    // Other light types keep cone angles of zero.
    if (l.type == LWLIGHT_SPOT) info->coneAngles(light, time, &l.coneRadius, &l.coneEdge);
    auto param = [&](LWItemParam which) { return itemVector(*items, light, which, time); };
    l.position = param(LWIP_W_POSITION);
    l.right = param(LWIP_RIGHT);
    l.up = param(LWIP_UP);
    l.forward = param(LWIP_FORWARD);
    return l;
}

std::vector<LightFacts> activeLights(double time) {
    std::vector<LightFacts> lights;
    const LWItemInfo* items = hostServices.itemInfo;
    if (!items || !items->first || !items->next) return lights;
    for (LWItemID light = items->first(LWI_LIGHT, LWITEM_NULL); light != LWITEM_NULL;
         light = items->next(light))
        if (items->flags && (items->flags(light) & LWITEMF_ACTIVE))
            lights.push_back(LightFacts::read(light, time));
    return lights;
}

} // namespace varnix
