// The instancer: the custom object handler object that the host creates for each item to which the
// user attaches Varnix. It holds the instancer-wide settings and the list of objects to clone.
//
// Threading: created, edited, loaded, saved and destroyed on the host's interface thread. While
// the host renders, the renderer reads the settings from its render threads; nothing changes them
// then.
#pragma once

#include "distribution/instance_lists.h"
#include "framework/host/lwtypes.h"
#include "framework/lwp_plugin.h"
#include "render/render_sources.h"
#include "settings/instancer_settings.h"

#include <array>
#include <cstdint>

namespace varnix {

class RepresentativeListChunk;
struct InstanceNode;
struct RepresentativeGeometry;

// The settings are the inherited `InstancerSettings` fields; the renderer reaches the object as an
// `InstanceSource`.
class OstrelInstanceObject : public LWPCustomObject,
                             public InstancerSettings,
                             public InstanceSource {
public:
    // `item`: the instancer item the host created this object for. Sets the defaults, registers
    // the scene chunks and joins `instancerRegistry` (last, so that the renderer never sees a
    // half-built object). Throws PluginException when the registry cannot be locked.
    explicit OstrelInstanceObject(LWItemID instancerItem);
    // What the host's create passes: `context` is the instancer's item ID.
    explicit OstrelInstanceObject(void* context)
        : OstrelInstanceObject(static_cast<LWItemID>(context)) {}
    // Leaves `instancerRegistry` first, so that the renderer never sees a half-destroyed object.
    ~OstrelInstanceObject() override;

    const char* name() const override { return "Varnix"; }
    // The registry's load; then `editIndex` is clamped to the loaded list. A damaged list block
    // leaves the list as it was and makes the result a fixed error text (the other chunks still
    // load).
    LWError load(const LWLoadState* state) override;
    // The registry's copy (settings and a deep copy of the list; `item` stays), then `editIndex`
    // is clamped.
    LWError copy(const LWPPlugin& source) override;
    // "Varnix: name, name, ..." with the names from the host's item service, at most 250
    // characters. Valid until the next call.
    const char* describe() override;
    // Renumbers `item` and every entry's `object` and `target`; the first matching pair wins.
    void changeID(const LWItemID* pairs) override;
    unsigned int flags() override { return 0; }
    // The viewport preview of this instancer's instances (preview_drawing.h). Interface thread.
    void evaluate(const LWCustomObjAccess* access) override;

    // The object check of `entry` (one of `representatives`) against the scene's objects, through
    // the host's item service.
    void checkObject(RepresentativeSettings& entry) const;
    // Appends this instancer's instances for the host's current time to `lists` (the
    // distribution's node-building driver over the host's services). Failures throw
    // PluginException.
    void buildNodes(InstanceLists& lists) const;
    // The render path (instancer_render_path.cpp). Appends this instancer's render objects for
    // the host's current time: nothing when a Varnix custom object on the item is disabled;
    // otherwise every entry gets the object check and its geometry from the module's
    // representative cache, then a surface emitter appends one surface query per geometry group,
    // and any other emitter one RenderInstance per node and non-empty group of its
    // representative. Called by the renderer under renderMutex. Failures show what they caught
    // and throw "Exception thrown in OstrelInstanceObject::getNodes".
    void getNodes(IntersectableList& opaque, IntersectableList& refractive,
                  IntersectableList& seeThrough) override;
    // True when the host lists a Varnix custom object on this instancer's item as disabled (any
    // of them): the item then renders no instance at all.
    bool disabledOnItem() const;
    // Appends the render instances of one node: for each group of `geometry` that is not null,
    // in the order opaque, refractive, see-through, a RenderInstance to the matching list.
    static void addInstanceNode(const std::array<IntersectableList*, 3>& lists,
                                const RepresentativeGeometry& geometry, const InstanceNode& node,
                                std::uintptr_t sourceId);
    // List editing for the settings panel (see representative_list_ops.h).
    void insertRepresentativeCopy();
    bool removeRepresentative();

    // The instance lists of the viewport preview. Each redraw empties them and builds every
    // instance again; their storage stays between redraws, so that a redraw of many instances
    // does not allocate (and fault in) it afresh each time.
    InstanceLists& previewLists() { return previewLists_; }

private:
    // One surface query per geometry group of the first representative, over the item's frozen
    // polygons (the representatives' entries must be in the cache already).
    void surfaceEmitter(const std::array<IntersectableList*, 3>& lists) const;

    RepresentativeListChunk* listChunk_ = nullptr; // owned by the chunk registry
    InstanceLists previewLists_;
};

} // namespace varnix
