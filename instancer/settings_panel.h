// The instancer's settings panel: the main XPanel view that the host embeds for
// "CustomObjInterface", its two sub-panels (rotation and scaling, each a host window around an
// XPanel view), and the callbacks all three share. Everything runs on the host's interface thread
// through the module's callback boundary; the state is module-wide (panel_state.h).
#pragma once

#include "framework/host/lwglobsrv.h"
#include "framework/host/lwtypes.h"
#include "framework/host/lwxpanel.h"
#include "instancer/panel_state.h"

namespace varnix {

// "CustomObjInterface" activation: accepts version 4 only (else AFUNC_BADVERSION, nothing
// filled). Builds the main panel for the record's instance and stores it in the record's panel
// field, with no options or command function. A failure to build is shown and leaves the record
// as it was; the activation still answers AFUNC_OK.
int activateSettingsPanel(int version, GlobalFunc* global, void* local);

// Rebuilds the scene's popup lists, creates the main view (LWXP_VIEW) with its controls, value
// types, hints, getter and setter, shows `instancer` in it and remembers it module-wide. Null
// when the host makes no view. Throws PluginException when the host lacks its panel services.
LWXPanelID buildMainPanel(OstrelInstanceObject& instancer);

// The getter and setter of all three views. The getter answers a pointer to the value of `vid`
// for the edited entry (int for choices, double or three doubles for numbers, the text itself
// for summary lines), valid until the next call; null for an ID without a value. The setter
// stores the value and answers LWXPRC_DFLT, or LWXPRC_NONE when it refuses it: an ID outside
// 0x8001-0x8020 or without a value, a position beyond its popup's list, a number that is not
// finite.
void* getPanelValue(void* instance, unsigned int vid);
int setPanelValue(void* instance, unsigned int vid, void* value);

// The change notification of all three views: a value event asks the host to update the
// instance; a change of the edited entry or of the rotation or scaling type closes the sub-panel
// whose layout it fixes; the main view is refreshed when what it shows may have changed.
int panelChanged(LWXPanelID panel, unsigned int cid, unsigned int vid, int event);

// The buttons of the main panel.
void panelButton(LWXPanelID panel, int cid);

// Sub-panels: `openSubPanel` opens the built one again, or builds it with the layout the edited
// entry needs now. `closeSubPanel` closes its window, destroys its view and window and forgets
// both; nothing happens for one that is not built.
enum class SubPanelKind { Rotation, Scaling };
void openSubPanel(SubPanelKind kind, OstrelInstanceObject& instancer);
void closeSubPanel(SubPanel& panel);
void closeSubPanels();

// Sends the host an Instance Update for `instancer` ("CustomObjHandler"); nothing without the
// service.
void requestInstanceUpdate(void* instancer);

} // namespace varnix
