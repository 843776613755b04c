#include "spatial/hit_filters.h"

#include "spatial/object_records.h"
#include "tests/spatial/fake_object_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace varnix {
namespace {

using test::item;

// A small mesh: points 0 to 4; a quad 0-1-2-3, a triangle 0-1-2 (sharing three of its corners), a
// triangle 2-3-4 (sharing two) and a second record of the quad.
struct Mesh {
    PointRecord points[5]{};
    std::vector<VertexRecord> quadCorners, triangleCorners, otherCorners;
    PolygonRecord quad, quadAgain, triangle, other;

    Mesh() {
        const auto corners = [&](std::initializer_list<int> ids) {
            std::vector<VertexRecord> out;
            for (int i : ids)
                out.push_back({&points[i], {0, 1, 0}});
            return out;
        };
        quadCorners = corners({0, 1, 2, 3});
        triangleCorners = corners({2, 1, 0});
        otherCorners = corners({2, 3, 4});
        quad = {quadCorners.data(), 4, nullptr, nullptr};
        quadAgain = quad;
        triangle = {triangleCorners.data(), 3, nullptr, nullptr};
        other = {otherCorners.data(), 3, nullptr, nullptr};
    }
};

InstancePath path(std::initializer_list<PathId> ids, LWItemID object,
                  const PolygonRecord* polygon) {
    InstancePath p;
    for (PathId id : ids)
        p.ids.push(id);
    p.object = object;
    p.polygon = polygon;
    return p;
}

TEST(SelfHitTest, Table) {
    const Mesh m;
    const LWItemID o = item(0x10000000);
    struct Case {
        const char* name;
        InstancePath source, candidate;
        bool expected;
    };
    const Case cases[] = {
        {"the very polygon", path({1, 2}, o, &m.quad), path({1, 2}, o, &m.quad), true},
        {"another record of the same corners", path({1}, o, &m.quad), path({1}, o, &m.quadAgain),
         true},
        {"fewer corners, all shared", path({1}, o, &m.quad), path({1}, o, &m.triangle), true},
        {"fewer corners on the source side", path({1}, o, &m.triangle), path({1}, o, &m.quad),
         true},
        {"two corners shared", path({1}, o, &m.quad), path({1}, o, &m.other), false},
        {"other instance", path({1, 2}, o, &m.quad), path({1, 3}, o, &m.quad), false},
        {"deeper instance", path({1}, o, &m.quad), path({1, 2}, o, &m.quad), false},
        {"camera ray: no source polygon", path({}, noObjectPath, nullptr), path({}, o, &m.quad),
         false},
        {"no candidate polygon", path({}, o, &m.quad), path({}, o, nullptr), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selfHit(c.source, c.candidate), c.expected) << c.name;
}

TEST(ShadowAcceptTest, Table) {
    const Mesh m;
    const LWItemID light = item(0x20000000);
    const LWItemID none = LWITEM_NULL;
    // Objects by their shadow options: s self, c cast, r receive.
    const LWItemID plain = item(0x10000001), self = item(0x10000002), cast = item(0x10000003),
                   receive = item(0x10000004), selfReceive = item(0x10000005),
                   receiveCast = item(0x10000006), all = item(0x10000007),
                   excludedCaster = item(0x10000008);
    test::FakeObjectHost host;
    host.options = {{plain, 0},
                    {self, shadowOptionSelf},
                    {cast, shadowOptionCast},
                    {receive, shadowOptionReceive},
                    {selfReceive, shadowOptionSelf | shadowOptionReceive},
                    {receiveCast, shadowOptionReceive | shadowOptionCast},
                    {all, shadowOptionSelf | shadowOptionCast | shadowOptionReceive},
                    {excludedCaster, shadowOptionCast}};
    host.exclusions = {{excludedCaster, light}};

    const auto at = [&](LWItemID object, const PolygonRecord* polygon = nullptr, PathId id = 1) {
        return path({id}, object, polygon);
    };
    struct Case {
        const char* name;
        InstancePath source, candidate;
        LWItemID light;
        bool expected;
    };
    const Case cases[] = {
        {"object excluded from the light", at(noObjectPath), at(excludedCaster), light, false},
        {"exclusion needs a light", at(noObjectPath), at(excludedCaster), none, true},
        {"the polygon it leaves", at(all, &m.quad), at(all, &m.quad), light, false},

        {"from no object: unrecorded candidate", at(noObjectPath), at(none), light, true},
        {"from no object: caster", at(noObjectPath), at(cast), light, true},
        {"from no object: non-caster", at(noObjectPath), at(selfReceive), light, false},

        {"from unrecorded: unrecorded", at(none), at(none), light, true},
        {"from unrecorded: self-shadowing", at(none), at(self), light, true},
        {"from unrecorded: caster", at(none), at(cast), light, true},
        {"from unrecorded: receiver only", at(none), at(receive), light, false},

        {"neither self nor receive", at(cast, &m.quad), at(all, &m.other), light, false},
        {"same object and instance, self", at(self, &m.quad), at(self, &m.other), light, true},
        {"same object and instance, no self", at(receiveCast, &m.quad), at(receiveCast, &m.other),
         light, false},
        {"same object, other instance: receive and cast", at(receiveCast, &m.quad, 1),
         at(receiveCast, &m.other, 2), light, true},
        {"same object, other instance: self only", at(self, &m.quad, 1), at(self, &m.other, 2),
         light, false},
        {"other object: receives, other casts", at(receive, &m.quad), at(cast), light, true},
        {"other object: receives, other does not cast", at(receive, &m.quad), at(selfReceive),
         light, false},
        {"other object: self only, other casts", at(self, &m.quad), at(cast), light, false},
        {"other object: self only, unrecorded candidate", at(self, &m.quad), at(none), light, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shadowAccept(c.source, c.candidate, c.light, host), c.expected) << c.name;
}

} // namespace
} // namespace varnix
