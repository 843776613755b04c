// The renderer's volumetric handler: answers the host's rays with the instances, and owns the
// lifetime of the per-frame instance sets (newTime builds, cleanup releases).

#pragma once

#include "framework/lwp_plugin.h"
#include "render/pass_facts.h"

#include <optional>

namespace varnix {

class VolumetricHandler : public LWPVolumetric {
public:
    // Resets the module-wide "Just Cast Shadows" option to off and binds it as chunk "SHAD";
    // forgets any instance sets left from an earlier scene (forgetSets).
    explicit VolumetricHandler(void* context);
    // Forgets the instance sets: the scene they were built for is going.
    ~VolumetricHandler() override;

    const char* name() const override { return "Varnix"; }
    // Releases the sets and forgets their time (forgetSets), and the pass's facts.
    void cleanup() override;
    // Under renderMutex: a time different from the sets' time (NaN included) releases them; then
    // builds the sets unless they exist (buildSets), so a second pass at the same time keeps
    // them; reads the pass's facts (PassFacts) for its evaluate calls. Returns null.
    LWError newTime(LWFrame frame, LWTime time) override;
    // Renumbered items invalidate the sets: same as cleanup.
    void changeID(const LWItemID* pairs) override;
    // Shadow, reflection and refraction rays besides camera rays.
    unsigned int flags() override { return 7; }
    // Every ray the host traces (colour and opacity alike): the instances on the segment as one
    // volume sample (volume_evaluation.h). Called concurrently from render threads.
    double evaluate(LWVolumeAccess* access) override;

private:
    // Read by newTime; absent before the first newTime and after cleanup, when each evaluate
    // call reads them itself.
    std::optional<PassFacts> pass_;
};

} // namespace varnix
