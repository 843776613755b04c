#include "instancer/ostrel_instance_object.h"

#include "distribution/build_nodes.h"
#include "framework/host_services.h"
#include "instancer/preview_drawing.h"
#include "instancer/representative_list_chunk.h"
#include "render/render_state.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace varnix {

OstrelInstanceObject::OstrelInstanceObject(LWItemID instancerItem)
    : LWPCustomObject(instancerItem), InstancerSettings(instancerItem) {
    // Saved chunks, in the order they are written and copied.
    registry_.addChunk("EMIT", &emitterType, ChunkKind::integer);
    listChunk_ = static_cast<RepresentativeListChunk*>(
        &registry_.addChunk(std::make_unique<RepresentativeListChunk>("EMOB", &representatives)));
    registry_.addChunk("PREV", &previewType, ChunkKind::integer);
    registry_.addChunk("SEED", &seed, ChunkKind::integer);

    // Chunks of files that held a single object to clone: read into the first entry.
    using S = RepresentativeSettings;
    auto legacy = [this](const char* id, RepresentativeMember member) {
        registry_.addLegacyChunk(std::make_unique<FirstEntryChunk>(id, &representatives, member));
    };
    legacy("DENS", &S::density);
    registry_.addLegacyChunk("POLY", &emitterType, ChunkKind::integer);
    legacy("REPR", &S::object);
    legacy("RMAX", &S::rotationMax);
    legacy("RMIN", &S::rotationMin);
    legacy("RTYP", &S::rotationType);
    legacy("SLOC", &S::scaleType);
    legacy("SMAX", &S::scaleMax);
    legacy("SMIN", &S::scaleMin);
    legacy("STYP", &S::scaleType);

    instancerRegistry.add(this);
}

OstrelInstanceObject::~OstrelInstanceObject() {
    instancerRegistry.remove(this);
}

LWError OstrelInstanceObject::load(const LWLoadState* state) {
    listChunk_->resetReadResult();
    const LWError error = LWPCustomObject::load(state);
    // Legacy chunks may have created the first entry of an empty list; the list block never
    // leaves it empty. Either way the panel needs an existing entry.
    if (representatives.empty()) representatives.emplace_back();
    editIndex = clampedEditIndex(representatives, editIndex);
    if (error) return error;
    return representativeListReadMessage(listChunk_->lastReadResult());
}

LWError OstrelInstanceObject::copy(const LWPPlugin& source) {
    const LWError error = LWPCustomObject::copy(source);
    editIndex = clampedEditIndex(representatives, editIndex);
    return error;
}

const char* OstrelInstanceObject::describe() {
    const std::string line = describeRepresentatives(representatives, hostServices.itemInfo);
    const std::size_t length = std::min(line.size(), descriptionSize - 1);
    std::memcpy(description_, line.data(), length);
    description_[length] = '\0';
    return description_;
}

void OstrelInstanceObject::changeID(const LWItemID* pairs) {
    item = renumberedItem(item, pairs);
    renumberRepresentatives(representatives, pairs);
}

void OstrelInstanceObject::evaluate(const LWCustomObjAccess* access) {
    drawPreview(*this, access);
}

void OstrelInstanceObject::checkObject(RepresentativeSettings& entry) const {
    varnix::checkObject(entry, hostServices.itemInfo);
}

void OstrelInstanceObject::insertRepresentativeCopy() {
    varnix::insertRepresentativeCopy(representatives, editIndex);
}

bool OstrelInstanceObject::removeRepresentative() {
    return varnix::removeRepresentative(representatives, editIndex);
}

void OstrelInstanceObject::buildNodes(InstanceLists& lists) const {
    varnix::buildNodes(*this, DistributionHost::fromServices(), lists);
}

} // namespace varnix
