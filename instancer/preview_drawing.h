// The instancer's viewport preview: what the custom object evaluate draws at every redraw. Per
// instance either three unit axes (the instance's orientation and scale) or the bounding box of
// its representative with a direction marker. Every call builds the instances again from the
// scene at the host's current time; only the lists' storage is kept between redraws.
//
// Threading: runs on the host's interface thread, inside the evaluate call whose access record
// it draws into.
#pragma once

#include "distribution/distribution_context.h"
#include "distribution/instance_lists.h"
#include "framework/host/lwcustobj.h"
#include "framework/host/lwrender.h"

#include <vector>

namespace varnix {

class OstrelInstanceObject;

// The preview's colours, RGBA. 0.94, 0.88 and 0.63 are the floats nearest those decimals.
namespace preview_color {
inline constexpr float origin[4] = {1.0f, 1.0f, 0.75f, 1.0f}; // also the selected box
inline constexpr float axisX[4] = {0.94f, 0.125f, 0.125f, 1.0f};
inline constexpr float axisY[4] = {0.125f, 0.88f, 0.125f, 1.0f};
inline constexpr float axisZ[4] = {0.125f, 0.63f, 0.94f, 1.0f};
inline constexpr float box[4] = {0.375f, 0.88f, 0.94f, 1.0f}; // box of an unselected item
} // namespace preview_color

// A representative's bounding box in world space, single precision: lo = hi = (0, 0, 0) when
// neither its object nor anything below it has a mesh.
struct PreviewBox {
    float lo[3] = {0.0f, 0.0f, 0.0f};
    float hi[3] = {0.0f, 0.0f, 0.0f};
};

// The box over `object` and every item below it in the host's hierarchy: each object's mesh
// points at rest (not frozen), mapped by the object's own world transform at `host`'s time.
// Items that are not objects, and objects without a mesh, add nothing. A host that answered a
// cyclic hierarchy would be walked once per item, never forever.
PreviewBox representativeBox(const DistributionHost& host, LWItemID object);

// Draws the instances of `lists` as axes: dotted when `selected` is false (the access's pattern
// is left alone when it is true); per node the origin point, then the X, Y and Z lines.
void drawPreviewAxes(const LWCustomObjAccess& access, const InstanceLists& lists, bool selected);

// Draws the instances of `lists` as boxes: dotted, one colour for all (the origin colour when
// `selected`); per node the twelve edges, then the two lines of the direction marker. `boxes`
// holds one box per representative, indexed by the lists' `representativeIndex`; a node whose
// index falls outside it is drawn with the degenerate box.
void drawPreviewBoxes(const LWCustomObjAccess& access, const InstanceLists& lists,
                      const std::vector<PreviewBox>& boxes, bool selected);

// The custom object evaluate of `instancer`: builds its instances unless the preview is "None",
// then draws them as its `previewType` chooses ("Bounding Box" makes the object check on every
// entry first). A null access draws nothing. Build failures propagate as PluginException.
void drawPreview(OstrelInstanceObject& instancer, const LWCustomObjAccess* access);

} // namespace varnix
