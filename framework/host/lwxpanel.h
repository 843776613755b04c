// XPanels ("LWXPanel"): host-laid-out forms and views of a plug-in's values, described by control
// tables, value types and hint lists.
#pragma once

#include <cstdint>

#include "framework/host/lwtypes.h"

extern "C" {

#define LWXPANELFUNCS_GLOBAL "LWXPanel"

// Panel types of create.
#define LWXP_VIEW 1 // values live in the plug-in's instance, read and written through get/set
#define LWXP_FORM 2 // values live in the panel, read and written with formGet/formSet

// Events of the change notification.
#define LWXPEVENT_TRACK 1     // a value is changing (dragged slider)
#define LWXPEVENT_VALUE 2     // a value was set
#define LWXPEVENT_HIT 3       // a button was pressed
#define LWXPEVENT_FOCUS 4     // the panel gained focus
#define LWXPEVENT_LOSEFOCUS 5 // the panel lost focus

// Results of the value setter: what the panel must redraw.
#define LWXPRC_NONE 0 // not handled
#define LWXPRC_DFLT 1 // handled, the host decides
#define LWXPRC_DRAW 2 // handled, redraw the control
#define LWXPRC_FULL 3 // handled, refresh the whole panel

// One control: its id (also its value id for views), label and class ("integer", "iPopChoice",
// "percent", "percent3", "angle3", "vButton", "sInfo", "iBoolean", ...). Tables end with an
// all-zero entry.
typedef struct st_LWXPanelControl {
    unsigned int cid;
    const char* label;
    const char* ctrlclass;
} LWXPanelControl;

// One value: its id, name and type ("integer", "float", "percent", "percent3", "angle3",
// "string", ...). Tables end with an all-zero entry.
typedef struct st_LWXPanelDataDesc {
    unsigned int vid;
    const char* name;
    const char* datatype;
} LWXPanelDataDesc;

// View value access. The getter returns a pointer to the value of `vid` in `inst` (int for
// integer types, double or double[3] for float types, const char* text for "string"), valid until
// the next call, or null for none. The setter stores `value` (same types) and returns LWXPRC_*.
typedef void* LWXPanelGetFunc(void* inst, unsigned int vid);
typedef int LWXPanelSetFunc(void* inst, unsigned int vid, void* value);

// Hint callbacks.
typedef int LWXPanelChangeNotifyFunc(LWXPanelID panel, unsigned int cid, unsigned int vid,
                                     int event);
typedef void LWXPanelDestroyNotifyFunc(void* panelData);
typedef void LWXPanelBtnClickFunc(LWXPanelID panel, int cid);
typedef int LWXPanelPopCntFunc(void* userData);                     // number of entries
typedef const char* LWXPanelPopNameFunc(void* userData, int index); // entry text, 0-based

// Hint lists: a flat array of pointer-sized tokens. Each hint is a tag followed by its
// arguments; a list (and each nested list) ends with XpEND. Numbers are stored as pointer-sized
// integers (XpH), functions with XpF. Our own tag values.
typedef void* LWXPanelHint;
#define XpH(x) ((void*)(intptr_t)(x))
#define XpF(fn) ((void*)(fn))

#define XpEND XpH(0)
#define XpLABEL(id, text) XpH(0x5801), XpH(id), (void*)(text) // set a control's label
// Integer range of a control (shown values, e.g. percent for "percent" values).
#define XpMIN(id, n) XpH(0x5802), XpH(id), XpH(n)
#define XpMAX(id, n) XpH(0x5803), XpH(id), XpH(n)
#define XpSTEP(id, n) XpH(0x5804), XpH(id), XpH(n)
#define XpRANGE(id, lo, hi, step) XpH(0x5805), XpH(id), XpH(lo), XpH(hi), XpH(step)
// Popup entries from callbacks (count and name), both called with the panel's user data.
#define XpPOPFUNCS(id, countFn, nameFn) XpH(0x5806), XpH(id), XpF(countFn), XpF(nameFn)
#define XpBUTNOTIFY(id, fn) XpH(0x5807), XpH(id), XpF(fn)       // LWXPanelBtnClickFunc
#define XpCHGNOTIFY(fn) XpH(0x5808), XpF(fn)                    // LWXPanelChangeNotifyFunc
#define XpDESTROYNOTIFY(fn) XpH(0x5809), XpF(fn)                // LWXPanelDestroyNotifyFunc
#define XpDIVADD(id) XpH(0x580A), XpH(id)                       // a separator after the control
#define XpSTRLIST(id, list) XpH(0x580B), XpH(id), (void*)(list) // null-terminated texts

// XPanels are driven on the user-interface thread only.
typedef struct st_LWXPanelFuncs {
    int version;
    LWXPanelID (*create)(int type, LWXPanelControl* controls); // null on failure
    void (*destroy)(LWXPanelID panel);
    // Declare the values; for views also the getter and setter (null for forms).
    void (*describe)(LWXPanelID panel, LWXPanelDataDesc* data, LWXPanelGetFunc* get,
                     LWXPanelSetFunc* set);
    // Apply a hint list; `id` 0 for panel-wide hints, else the control the hints refer to.
    void (*hint)(LWXPanelID panel, unsigned int id, LWXPanelHint* hints);
    // User data of the panel (id 0) or of a control.
    void* (*getData)(LWXPanelID panel, unsigned int id);
    void (*setData)(LWXPanelID panel, unsigned int id, void* data);
    void (*formSet)(LWXPanelID panel, unsigned int vid, void* value); // forms only
    void* (*formGet)(LWXPanelID panel, unsigned int vid);             // forms only
    void (*viewInst)(LWXPanelID panel, void* inst);                   // the instance a view shows
    void (*viewRefresh)(LWXPanelID panel); // re-read every value from the instance
    int (*post)(LWXPanelID panel);         // modal: 1 on OK, 0 on Cancel
    int (*open)(LWXPanelID panel);         // non-modal: 1 when opened
    void (*close)(LWXPanelID panel);
} LWXPanelFuncs;

} // extern "C"
