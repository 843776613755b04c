// Draws an XPanel as the reference host lays it out (xpanel_layout.h) into a panel canvas.
#pragma once

#include "refhost/panels/panel_canvas.h"
#include "refhost/xpanels/xpanel_layout.h"

namespace refhost {

// Colours of the drawing.
inline constexpr PanelRgb kXPanelText{230, 230, 230};      // labels, values, the title
inline constexpr PanelRgb kXPanelField{80, 80, 80};        // inside a value's box
inline constexpr PanelRgb kXPanelButton{140, 140, 140};    // inside a button's frame
inline constexpr PanelRgb kXPanelButtonText{20, 20, 20};   // a button's label
inline constexpr PanelRgb kXPanelSeparator{60, 60, 60};    // separator lines

// A canvas of the layout's size with the title, every row and every separator drawn.
PanelCanvas drawXPanel(const XPanelLayout& layout);

} // namespace refhost
