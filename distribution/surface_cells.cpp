#include "distribution/surface_cells.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace varnix {

namespace {

Vec3f lerp(Vec3f a, Vec3f b, float t) {
    return a + (b - a) * t;
}

// Grid steps across an extent of the parameter square, rounded half away from zero.
long gridSteps(float extent) {
    return std::lround(static_cast<double>(static_cast<float>(surfaceCellsPerSide) * extent));
}

// The grid line nearest the middle of [lo, hi], which is `steps` grid steps wide.
float splitAt(float lo, float hi, long steps) {
    if (steps <= 0) return lo; // not reached from a whole patch; keeps the split finite
    return lo + (hi - lo) * static_cast<float>(steps / 2) / static_cast<float>(steps);
}

// The byte hash of one float: the sum of its four bytes (b0 least significant), each multiplied
// by its factor modulo 256, combined by exclusive or.
unsigned hashBytes(float value, const unsigned (&factor)[4]) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    unsigned h = 0;
    for (int k = 0; k < 4; ++k) {
        const unsigned byte = (bits >> (8 * k)) & 0xFFu;
        h ^= (factor[k] * byte) & 0xFFu;
    }
    return h;
}

} // namespace

Vec3f polygonCentre(const Vec3f* corners, int n) {
    Vec3f sum;
    for (int i = 0; i < n; ++i)
        sum = sum + corners[i];
    return sum * (1.0f / static_cast<float>(n));
}

SurfacePatch surfacePatch(const Vec3f* corners, int n, int i, Vec3f centre) {
    const Vec3f previous = corners[(i + n - 1) % n];
    const Vec3f here = corners[i];
    const Vec3f next = corners[(i + 1) % n];
    return SurfacePatch{centre, (previous + here) * 0.5f, (here + next) * 0.5f, here};
}

Vec3f patchPoint(const SurfacePatch& patch, float u, float v) {
    return lerp(lerp(patch.centre, patch.previousMid, u), lerp(patch.nextMid, patch.corner, u), v);
}

bool cellIsEmpty(const SurfaceCell& cell) {
    return cell.uMin == cell.uMax || cell.vMin == cell.vMax;
}

bool cellIsLeaf(const SurfaceCell& cell) {
    return gridSteps(cell.uMax - cell.uMin) <= 1 && gridSteps(cell.vMax - cell.vMin) <= 1;
}

void splitCell(const SurfaceCell& cell, SurfaceCell quarters[4]) {
    const float um = splitAt(cell.uMin, cell.uMax, gridSteps(cell.uMax - cell.uMin));
    const float vm = splitAt(cell.vMin, cell.vMax, gridSteps(cell.vMax - cell.vMin));
    const bool ua = cell.uAscending;
    const bool va = cell.vAscending;
    quarters[0] = SurfaceCell{um, cell.uMax, vm, cell.vMax, ua, va};
    quarters[1] = SurfaceCell{cell.uMin, um, vm, cell.vMax, ua, va};
    quarters[2] = SurfaceCell{um, cell.uMax, cell.vMin, vm, ua, va};
    quarters[3] = SurfaceCell{cell.uMin, um, cell.vMin, vm, ua, va};
    if (!ua) {
        std::swap(quarters[0], quarters[1]);
        std::swap(quarters[2], quarters[3]);
    }
    if (!va) {
        std::swap(quarters[0], quarters[2]);
        std::swap(quarters[1], quarters[3]);
    }
}

void cellCornerBounds(const SurfacePatch& patch, const SurfaceCell& cell, float lo[3],
                      float hi[3]) {
    const Vec3f corners[4] = {
        patchPoint(patch, cell.uMin, cell.vMin), patchPoint(patch, cell.uMax, cell.vMin),
        patchPoint(patch, cell.uMin, cell.vMax), patchPoint(patch, cell.uMax, cell.vMax)};
    lo[0] = hi[0] = corners[0].x;
    lo[1] = hi[1] = corners[0].y;
    lo[2] = hi[2] = corners[0].z;
    for (const Vec3f& c : corners) {
        const float p[3] = {c.x, c.y, c.z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    }
}

Vec3f cellCentre(const SurfacePatch& patch, const SurfaceCell& cell) {
    return patchPoint(patch, cell.uMin + 0.5f * (cell.uMax - cell.uMin),
                      cell.vMin + 0.5f * (cell.vMax - cell.vMin));
}

double surfaceCellRandom(int patchIndex, std::uint32_t polygonKey, const SurfaceCell& cell) {
    static constexpr unsigned uFactors[4] = {1, 11, 13, 31};
    static constexpr unsigned vFactors[4] = {2, 7, 17, 29};
    static constexpr unsigned kFactors[4] = {3, 5, 19, 23};
    const double key = static_cast<double>(patchIndex) * 726361.0 +
                       static_cast<double>(polygonKey) * 1471.0;
    const unsigned h = hashBytes(cell.uMin + cell.uMax, uFactors) ^
                       hashBytes(cell.vMin + cell.vMax, vFactors) ^
                       hashBytes(static_cast<float>(key), kFactors);
    return static_cast<double>(h) / 256.0;
}

std::uint32_t surfacePolygonKey(const void* polygon) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(polygon) & 0xFFFFFFFFu);
}

InstanceNode surfaceInstanceNode(Vec3f position, double random) {
    return InstanceNode{{1, 0, 0, position.x, 0, 1, 0, position.y, 0, 0, 1, position.z},
                        {1, 0, 0, -position.x, 0, 1, 0, -position.y, 0, 0, 1, -position.z},
                        random};
}

const std::array<SurfaceCell, surfaceCellsPerPatch>& surfaceLeafCells() {
    static const std::array<SurfaceCell, surfaceCellsPerPatch> leaves = [] {
        std::array<SurfaceCell, surfaceCellsPerPatch> out{};
        // The refinement of a whole patch, without a ray: every split pushes four quarters.
        constexpr int stackCapacity = 1 + 3 * surfaceCellSplitDepth;
        SurfaceCell stack[stackCapacity];
        int size = 0;
        std::size_t found = 0;
        stack[size++] = wholePatchCell(true, true);
        while (size > 0) {
            const SurfaceCell cell = stack[--size];
            if (cellIsEmpty(cell)) continue;
            if (cellIsLeaf(cell)) {
                out.at(found++) = cell;
                continue;
            }
            SurfaceCell quarters[4];
            splitCell(cell, quarters);
            for (const SurfaceCell& q : quarters)
                stack[size++] = q;
        }
        std::sort(out.begin(), out.end(), [](const SurfaceCell& a, const SurfaceCell& b) {
            return a.vMin != b.vMin ? a.vMin < b.vMin : a.uMin < b.uMin;
        });
        return out;
    }();
    return leaves;
}

} // namespace varnix
