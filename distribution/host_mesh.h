// Ownership of the mesh records that LWObjectInfo meshInfo hands out.
#pragma once

#include "framework/host/lwmeshes.h"
#include "framework/host/lwrender.h"

namespace varnix {

// Holds one mesh record and destroys it (through the record's own `destroy`, when the host gives
// one) when it goes. Empty when the host has no mesh for the item.
class HostMesh {
public:
    HostMesh() = default;
    // meshInfo(item, frozen) of `objectInfo`; empty when either is missing.
    HostMesh(const LWObjectInfo* objectInfo, LWItemID item, int frozen)
        : mesh_(objectInfo && objectInfo->meshInfo ? objectInfo->meshInfo(item, frozen) : nullptr) {
    }
    ~HostMesh() {
        if (mesh_ && mesh_->destroy) mesh_->destroy(mesh_);
    }
    HostMesh(const HostMesh&) = delete;
    HostMesh& operator=(const HostMesh&) = delete;

    LWMeshInfo* get() const { return mesh_; }
    LWMeshInfo* operator->() const { return mesh_; }
    explicit operator bool() const { return mesh_ != nullptr; }
    // numPoints, 0 without a mesh.
    int pointCount() const { return mesh_ && mesh_->numPoints ? mesh_->numPoints(mesh_) : 0; }

private:
    LWMeshInfo* mesh_ = nullptr;
};

} // namespace varnix
