#include "instancer/preview_drawing.h"

#include "framework/host/lwmeshes.h"
#include "instancer/ostrel_instance_object.h"
#include "vecmath/matrix34.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

namespace varnix {

namespace {

enum PreviewType { previewNone = 0, previewAxes = 1, previewBoundingBox = 2 };

// M·p with M read from a node's twelve floats and evaluated in double precision.
struct NodeMatrix {
    double m[12];

    explicit NodeMatrix(const float (&f)[12]) {
        for (int i = 0; i < 12; ++i)
            m[i] = f[i];
    }
    void apply(double x, double y, double z, double out[3]) const {
        out[0] = m[0] * x + m[1] * y + m[2] * z + m[3];
        out[1] = m[4] * x + m[5] * y + m[6] * z + m[7];
        out[2] = m[8] * x + m[9] * y + m[10] * z + m[11];
    }
    // The same, rounded to float and widened again, as the box corners are.
    void applyRounded(float x, float y, float z, double out[3]) const {
        apply(x, y, z, out);
        for (int i = 0; i < 3; ++i)
            out[i] = static_cast<float>(out[i]);
    }
};

// Min/max of the mesh points of one object, in single precision.
struct BoxMerge {
    bool any = false;
    PreviewBox box;

    void add(const float p[3]) {
        for (int i = 0; i < 3; ++i) {
            if (!any || p[i] < box.lo[i]) box.lo[i] = p[i];
            if (!any || p[i] > box.hi[i]) box.hi[i] = p[i];
        }
        any = true;
    }
    void add(const BoxMerge& other) {
        if (!other.any) return;
        add(other.box.lo);
        add(other.box.hi);
    }
};

struct PointScan {
    LWMeshInfo* mesh;
    Matrix34 transform;
    BoxMerge merge;
};

int scanPoint(void* data, LWPntID point) {
    PointScan& scan = *static_cast<PointScan*>(data);
    LWFVector rest = {0.0f, 0.0f, 0.0f};
    scan.mesh->pntBasePos(scan.mesh, point, rest);
    const Vec3 world = applyPoint(scan.transform, Vec3{rest[0], rest[1], rest[2]});
    const float p[3] = {static_cast<float>(world.x), static_cast<float>(world.y),
                        static_cast<float>(world.z)};
    scan.merge.add(p);
    return 0;
}

// The box of one object's own mesh; nothing when it has no mesh.
BoxMerge objectBox(const DistributionHost& host, LWItemID object) {
    BoxMerge none;
    if (!host.objectInfo || !host.objectInfo->meshInfo) return none;
    LWMeshInfo* mesh = host.objectInfo->meshInfo(object, 0);
    if (!mesh) return none;
    PointScan scan{mesh, host.itemTransform(object), {}};
    if (mesh->scanPoints && mesh->pntBasePos) mesh->scanPoints(mesh, scanPoint, &scan);
    if (mesh->destroy) mesh->destroy(mesh);
    return scan.merge;
}

void line(const LWCustomObjAccess& access, const double a[3], const double b[3]) {
    access.line(access.dispData, a, b, LWCSYS_WORLD);
}

} // namespace

PreviewBox representativeBox(const DistributionHost& host, LWItemID object) {
    BoxMerge merge;
    const LWItemInfo* items = host.itemInfo;
    if (object == LWITEM_NULL || !items || !items->type) return merge.box;

    std::vector<LWItemID> stack{object};
    std::unordered_set<LWItemID> visited;
    while (!stack.empty()) {
        const LWItemID item = stack.back();
        stack.pop_back();
        if (!visited.insert(item).second) continue;
        if (items->type(item) == LWI_OBJECT) merge.add(objectBox(host, item));
        if (!items->firstChild || !items->nextChild) continue;
        for (LWItemID child = items->firstChild(item); child != LWITEM_NULL;
             child = items->nextChild(item, child)) {
            if (visited.count(child)) break; // a child list that loops back on itself
            stack.push_back(child);
        }
    }
    return merge.any ? merge.box : PreviewBox{};
}

void drawPreviewAxes(const LWCustomObjAccess& access, const InstanceLists& lists, bool selected) {
    if (!selected) access.setPattern(access.dispData, LWLPAT_DOT);
    for (const InstanceNode& node : lists.nodes) {
        const NodeMatrix m(node.toWorld);
        double o[3], x[3], y[3], z[3];
        m.apply(0, 0, 0, o);
        m.apply(1, 0, 0, x);
        m.apply(0, 1, 0, y);
        m.apply(0, 0, 1, z);
        access.setColor(access.dispData, preview_color::origin);
        access.point(access.dispData, o, LWCSYS_WORLD);
        access.setColor(access.dispData, preview_color::axisX);
        line(access, o, x);
        access.setColor(access.dispData, preview_color::axisY);
        line(access, o, y);
        access.setColor(access.dispData, preview_color::axisZ);
        line(access, o, z);
    }
}

void drawPreviewBoxes(const LWCustomObjAccess& access, const InstanceLists& lists,
                      const std::vector<PreviewBox>& boxes, bool selected) {
    access.setPattern(access.dispData, LWLPAT_DOT);
    access.setColor(access.dispData, selected ? preview_color::origin : preview_color::box);
    static constexpr PreviewBox degenerate{};
    // Edges as corner index pairs: the low-y face, the high-y face, the four uprights.
    static constexpr int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                         {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (std::size_t k = 0; k < lists.size(); ++k) {
        const std::int32_t rep = lists.representativeIndex[k];
        const PreviewBox& b = rep >= 0 && static_cast<std::size_t>(rep) < boxes.size()
                                  ? boxes[static_cast<std::size_t>(rep)]
                                  : degenerate;
        const NodeMatrix m(lists.nodes[k].toWorld);
        const float* lo = b.lo;
        const float* hi = b.hi;
        double c[8][3];
        m.applyRounded(lo[0], lo[1], lo[2], c[0]);
        m.applyRounded(hi[0], lo[1], lo[2], c[1]);
        m.applyRounded(hi[0], lo[1], hi[2], c[2]);
        m.applyRounded(lo[0], lo[1], hi[2], c[3]);
        m.applyRounded(lo[0], hi[1], lo[2], c[4]);
        m.applyRounded(hi[0], hi[1], lo[2], c[5]);
        m.applyRounded(hi[0], hi[1], hi[2], c[6]);
        m.applyRounded(lo[0], hi[1], hi[2], c[7]);
        for (const auto& e : edges)
            line(access, c[e[0]], c[e[1]]);
        // The direction marker: a triangle on the low-y face pointing along local +Z.
        const double marker[3] = {(c[2][0] + c[3][0]) * 0.5, (c[2][1] + c[3][1]) * 0.5,
                                  (c[2][2] + c[3][2]) * 0.5};
        line(access, c[0], marker);
        line(access, c[1], marker);
    }
}

void drawPreview(OstrelInstanceObject& instancer, const LWCustomObjAccess* access) {
    if (!access || instancer.previewType == previewNone) return;
    InstanceLists& lists = instancer.previewLists();
    lists.clear();
    instancer.buildNodes(lists);
    const bool selected = (access->flags & LWCOFL_SELECTED) != 0;
    switch (instancer.previewType) {
    case previewAxes:
        drawPreviewAxes(*access, lists, selected);
        break;
    case previewBoundingBox: {
        // One box per representative per draw, not one per node.
        const DistributionHost host = DistributionHost::fromServices();
        std::vector<PreviewBox> boxes;
        boxes.reserve(instancer.representatives.size());
        for (RepresentativeSettings& entry : instancer.representatives) {
            instancer.checkObject(entry);
            boxes.push_back(representativeBox(host, entry.object));
        }
        drawPreviewBoxes(*access, lists, boxes, selected);
        break;
    }
    default:
        break; // unknown preview types build the nodes and draw nothing
    }
}

} // namespace varnix
