#include "tests/refhost/formats/mesh_compare.h"

#include <gtest/gtest.h>

namespace refhost::test {

namespace {

void expectSamePoints(const std::vector<MeshPoint>& a, const std::vector<MeshPoint>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << "point " << i;
        EXPECT_EQ(a[i].y, b[i].y) << "point " << i;
        EXPECT_EQ(a[i].z, b[i].z) << "point " << i;
    }
}

void expectSameSurface(const Surface& a, const Surface& b) {
    SCOPED_TRACE("surface " + a.name);
    EXPECT_EQ(a.name, b.name);
    ASSERT_EQ(a.channels.size(), b.channels.size());
    for (const auto& [name, ca] : a.channels) {
        const SurfaceChannel* cb = b.channel(name);
        ASSERT_NE(cb, nullptr) << name;
        EXPECT_EQ(ca.components, cb->components) << name;
        EXPECT_EQ(ca.envelopeIndex, cb->envelopeIndex) << name;
        for (int i = 0; i < ca.components; ++i) {
            EXPECT_EQ(static_cast<float>(ca.value[i]), static_cast<float>(cb->value[i])) << name;
            EXPECT_EQ(ca.envelopes[i].has_value(), cb->envelopes[i].has_value()) << name;
        }
    }
    EXPECT_EQ(a.options, b.options);
    EXPECT_EQ(a.vertexColorMap, b.vertexColorMap);
    EXPECT_EQ(a.vertexColorMapType, b.vertexColorMapType);
    EXPECT_EQ(a.reflectionClip, b.reflectionClip);
    EXPECT_EQ(a.refractionClip, b.refractionClip);
    ASSERT_EQ(a.blocks.size(), b.blocks.size());
    for (std::size_t i = 0; i < a.blocks.size(); ++i) {
        EXPECT_EQ(a.blocks[i].blockType, b.blocks[i].blockType);
        EXPECT_EQ(a.blocks[i].channel, b.blocks[i].channel);
        EXPECT_EQ(a.blocks[i].ordinal, b.blocks[i].ordinal);
        EXPECT_EQ(a.blocks[i].enabled, b.blocks[i].enabled);
        EXPECT_EQ(a.blocks[i].data, b.blocks[i].data);
    }
}

} // namespace

void expectSameMesh(const ObjectMesh& a, const ObjectMesh& b) {
    ASSERT_EQ(a.layers.size(), b.layers.size());
    for (std::size_t i = 0; i < a.layers.size(); ++i) {
        const MeshLayer& la = a.layers[i];
        const MeshLayer& lb = b.layers[i];
        SCOPED_TRACE("layer " + std::to_string(la.number));
        EXPECT_EQ(la.number, lb.number);
        EXPECT_EQ(la.name, lb.name);
        EXPECT_EQ(la.parent, lb.parent);
        EXPECT_EQ(la.flags, lb.flags);
        EXPECT_EQ(la.pivot.x, lb.pivot.x);
        EXPECT_EQ(la.pivot.y, lb.pivot.y);
        EXPECT_EQ(la.pivot.z, lb.pivot.z);
        expectSamePoints(la.points, lb.points);
        ASSERT_EQ(la.polygons.size(), lb.polygons.size());
        for (std::size_t p = 0; p < la.polygons.size(); ++p) {
            const MeshPolygon& pa = la.polygons[p];
            const MeshPolygon& pb = lb.polygons[p];
            EXPECT_EQ(pa.type, pb.type) << "polygon " << p;
            EXPECT_EQ(pa.vertices, pb.vertices) << "polygon " << p;
            EXPECT_EQ(pa.surface, pb.surface) << "polygon " << p;
            EXPECT_EQ(pa.part, pb.part) << "polygon " << p;
            EXPECT_EQ(pa.smoothingGroup, pb.smoothingGroup) << "polygon " << p;
            EXPECT_EQ(pa.flags, pb.flags) << "polygon " << p;
        }
        ASSERT_EQ(la.vertexMaps.size(), lb.vertexMaps.size());
        for (std::size_t m = 0; m < la.vertexMaps.size(); ++m) {
            const VertexMap& ma = la.vertexMaps[m];
            const VertexMap& mb = lb.vertexMaps[m];
            EXPECT_EQ(ma.type, mb.type);
            EXPECT_EQ(ma.name, mb.name);
            EXPECT_EQ(ma.dimension, mb.dimension);
            EXPECT_EQ(ma.pointValues, mb.pointValues) << ma.name;
            EXPECT_EQ(ma.polygonValues, mb.polygonValues) << ma.name;
        }
    }
    ASSERT_EQ(a.surfaces.size(), b.surfaces.size());
    for (std::size_t i = 0; i < a.surfaces.size(); ++i)
        expectSameSurface(a.surfaces[i], b.surfaces[i]);
    ASSERT_EQ(a.envelopes.size(), b.envelopes.size());
    for (std::size_t i = 0; i < a.envelopes.size(); ++i) {
        EXPECT_EQ(a.envelopes[i].index, b.envelopes[i].index);
        EXPECT_EQ(a.envelopes[i].data, b.envelopes[i].data);
    }
    ASSERT_EQ(a.clips.size(), b.clips.size());
    for (std::size_t i = 0; i < a.clips.size(); ++i) {
        EXPECT_EQ(a.clips[i].index, b.clips[i].index);
        EXPECT_EQ(a.clips[i].stillImage, b.clips[i].stillImage);
    }
}

} // namespace refhost::test
