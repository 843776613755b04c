// The instancer: the custom object handler object that the host creates for each item to which the
// user attaches Varnix. It holds the instancer-wide settings and the list of objects to clone.
//
// Threading: created, edited, loaded, saved and destroyed on the host's interface thread. While
// the host renders, the renderer reads the settings from its render threads; nothing changes them
// then.
#pragma once

#include "framework/host/lwtypes.h"
#include "framework/lwp_plugin.h"
#include "instancer/settings/instancer_settings.h"
#include "render/render_sources.h"

namespace varnix {

class RepresentativeListChunk;
struct InstanceLists;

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
    // Appends no render object in this build: instances are not rendered.
    void getNodes(IntersectableList& opaque, IntersectableList& refractive,
                  IntersectableList& seeThrough) override;
    // List editing for the settings panel (see representative_list_ops.h).
    void insertRepresentativeCopy();
    bool removeRepresentative();

private:
    RepresentativeListChunk* listChunk_ = nullptr; // owned by the chunk registry
};

} // namespace varnix
