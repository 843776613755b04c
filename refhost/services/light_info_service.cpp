#include "refhost/services/light_info_service.h"

#include "refhost/scene/host_handles.h"
#include "refhost/services/service_host.h"

namespace refhost {

namespace {

const LightProperties* findLight(LWItemID id) {
    ServiceHost* host = ServiceHost::current();
    if (!host) return nullptr;
    const Item* it = host->scene().item(fromItemHandle(id));
    return it && it->type == ItemType::Light ? &it->light : nullptr;
}

void put(LWDVector out, Vec3 v) {
    if (!out) return;
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

void ambient(LWTime, LWDVector color) {
    ServiceHost* host = ServiceHost::current();
    const AmbientLight* a = host ? &host->scene().ambient : nullptr;
    put(color, a ? a->color * a->intensity : Vec3{});
}

int type(LWItemID light) {
    const LightProperties* l = findLight(light);
    return l ? static_cast<int>(l->type) : 0;
}

double intensity(LWItemID light, LWTime time) {
    const LightProperties* l = findLight(light);
    return l ? l->intensity.evaluate(time) : 0.0;
}

void color(LWItemID light, LWTime time, LWDVector out) {
    const LightProperties* l = findLight(light);
    put(out, l ? l->color * l->intensity.evaluate(time) : Vec3{});
}

void rawColor(LWItemID light, LWTime, LWDVector out) {
    const LightProperties* l = findLight(light);
    put(out, l ? l->color : Vec3{});
}

void shadowColor(LWItemID light, LWTime, LWDVector out) {
    const LightProperties* l = findLight(light);
    put(out, l ? l->shadowColor : Vec3{});
}

int shadowType(LWItemID light) {
    const LightProperties* l = findLight(light);
    return l ? static_cast<int>(l->shadowType) : LWLSHAD_OFF;
}

void coneAngles(LWItemID light, LWTime, double* radius, double* edge) {
    const LightProperties* l = findLight(light);
    if (radius) *radius = l ? l->coneAngle : 0.0;
    if (edge) *edge = l ? l->edgeAngle : 0.0;
}

unsigned int flags(LWItemID light) {
    const LightProperties* l = findLight(light);
    if (!l) return 0;
    return (l->affectDiffuse ? 0u : unsigned(LWLFL_NO_DIFFUSE)) |
           (l->affectSpecular ? 0u : unsigned(LWLFL_NO_SPECULAR));
}

double range(LWItemID light, LWTime) {
    const LightProperties* l = findLight(light);
    return l ? l->range : 0.0;
}

int falloff(LWItemID light) {
    const LightProperties* l = findLight(light);
    return l ? static_cast<int>(l->falloff) : LWLFALL_OFF;
}

LWImageID projImage(LWItemID) {
    return nullptr;
}

int quality(LWItemID light) {
    const LightProperties* l = findLight(light);
    return l ? (l->quality < 1 ? 1 : l->quality) : 0;
}

const LWLightInfo kTable = {ambient, type,      color,   shadowType, coneAngles, flags,      range,
                            falloff, projImage, quality, rawColor,   intensity,  shadowColor};

} // namespace

const LWLightInfo* lightInfoTable() {
    return &kTable;
}

} // namespace refhost
