// The volumetric handler's answer to one ray segment of the host: shadow rays are blocked or
// filtered by the instances on them; colour rays (camera rays unless the module's pixel filter
// renders those) show the nearest instance, shaded, with see-through instances in front of it
// composited back to front, as one volume sample that hides everything behind it.
#pragma once

#include "framework/host/lwvolume.h"
#include "render/instance_sets.h"
#include "render/pass_facts.h"

namespace varnix {

// Adds at most one sample to `access` and returns the distance (from the segment's origin) up to
// which the segment was answered: farClip when nothing was found. The query starts 0.01 before
// the near clip and ends 0.01 after the far clip, so that instances touching either end are
// found; the sample itself is placed where the hit is along the segment from its origin, as
// the host reads sample distances, so that depth from the host's samples is exact. Every query record, hit and
// context lives on this call's stack; safe on any number of render threads at once. Throws
// PluginException from a hit's evaluation (the handler's dispatcher shows it).
double evaluateVolume(LWVolumeAccess& access, const InstanceSets& sets);
// The same with the pass's facts as read when the pass started.
double evaluateVolume(LWVolumeAccess& access, const InstanceSets& sets, const PassFacts& pass);

} // namespace varnix
