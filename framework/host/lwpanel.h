// Classic panels ("LWPanelServices"): host windows with controls, drawing, mouse and keyboard
// callbacks, used for the tint gradient editor and as windows around XPanel views.
#pragma once

#include "framework/host/lwtypes.h"

extern "C" {

#define LWPANELFUNCS_GLOBAL "LWPanelServices"

// Flags of open and handle.
#define PANF_BLOCKING 0x01    // open does not return until the panel closes
#define PANF_CANCEL 0x02      // the panel has OK and Cancel buttons
#define PANF_FRAME 0x04       // the panel has a window frame
#define PANF_MOUSETRAP 0x08   // mouse events reach the panel's mouse callbacks
#define PANF_PASSALLKEYS 0x10 // every key reaches the key callback
#define PANF_ABORT 0x20       // the Cancel button reads "Abort"
#define PANF_NOBUTT 0x40      // the panel has neither OK nor Cancel
#define PANF_RESIZE 0x80      // the panel can be resized

// Qualifier key bits of PAN_QUALIFIERS.
#define IQ_CTRL (1 << 0)
#define IQ_SHIFT (1 << 1)
#define IQ_ALT (1 << 2)
#define IQ_CONSTRAIN (1 << 3)
#define IQ_ADJUST (1 << 4)
#define IQ_ANY (IQ_CTRL | IQ_SHIFT | IQ_ALT | IQ_CONSTRAIN | IQ_ADJUST)

// Drawing colours: indices of the host's panel palette. 0x1000 and up are theme colours.
#define LWP_BLACK 0
#define LWP_WHITE 1
#define LWP_TEXT_ON_LIGHT 0x102B // text drawn over a light background
#define LWP_TEXT_ON_DARK 0x102C  // text drawn over a dark background

// Draw modes of draw and ctlDraw.
#define DR_ERASE 0
#define DR_RENDER 1
#define DR_GHOST 2
#define DR_REFRESH 3

// Control types of LWPanControlDesc.
#define LWT_NULL 0
#define LWT_AREA 19   // a drawing area with mouse events: "DragAreaControl"
#define LWT_XPANEL 20 // an XPanel view embedded in the panel: "XPanelControl"

// Control classes of addControl.
#define LWCTL_DRAG_AREA "DragAreaControl"
#define LWCTL_XPANEL "XPanelControl"

// Panel callbacks. `userData` is the panel's PAN_USERDATA.
typedef void LWPanHookFunc(LWPanelID panel, void* userData); // open, close, draw
typedef void LWPanKeyFunc(LWPanelID panel, void* userData, int key);
// Mouse callback: the qualifier bits (IQ_*) and the mouse position in panel pixels.
typedef void LWPanMouseFunc(LWPanelID panel, void* userData, int qualifiers, int x, int y);

// Control callbacks. `userData` is the control's CTL_USERDATA.
typedef void LWCtlEventFunc(LWControlID control, void* userData);
typedef void LWCtlDrawFunc(LWControlID control, void* userData, int drawMode);

// Panel attributes of get and set; the value points to the type given.
#define PAN_TITLE 1        // const char*
#define PAN_X 2            // int, screen pixels
#define PAN_Y 3            // int
#define PAN_W 4            // int
#define PAN_H 5            // int
#define PAN_USERDATA 6     // void*
#define PAN_USERCLOSE 7    // LWPanHookFunc*, called when the panel closes
#define PAN_USEROPEN 8     // LWPanHookFunc*
#define PAN_USERDRAW 9     // LWPanHookFunc*, called after the panel is drawn
#define PAN_USERKEYS 10    // LWPanKeyFunc*
#define PAN_MOUSEBUTTON 11 // LWPanMouseFunc*, button presses and releases
#define PAN_MOUSEMOVE 12   // LWPanMouseFunc*, moves with a button held
#define PAN_RESULT 13      // int, read-only: 1 when closed with OK, 0 with Cancel
#define PAN_QUALIFIERS 14  // int, read-only: IQ_* bits held now
#define PAN_VERSION 15     // int, read-only

// Control attributes of ctlGet and ctlSet; the value points to the type given.
#define CTL_X 1          // int, panel pixels
#define CTL_Y 2          // int
#define CTL_W 3          // int
#define CTL_H 4          // int
#define CTL_HOTX 5       // int: the hot (active) area inside the control, panel pixels
#define CTL_HOTY 6       // int
#define CTL_HOTW 7       // int
#define CTL_HOTH 8       // int
#define CTL_LABEL 9      // const char*
#define CTL_MOUSEX 10    // int, read-only: mouse x of the last event
#define CTL_MOUSEY 11    // int, read-only: mouse y of the last event
#define CTL_VALUE 12     // the control's value; for an area control an LWAreaValue
#define CTL_USERDATA 13  // void*
#define CTL_USERDRAW 14  // LWCtlDrawFunc*
#define CTL_USEREVENT 15 // LWCtlEventFunc*

// The value of an area control: the last press or drag position relative to the hot area's
// top-left corner, and whether the mouse is being dragged after a press.
typedef struct st_LWAreaValue {
    int x;
    int y;
    int dragging; // 0 for a press, 1 for a drag with the button held
} LWAreaValue;

// What a control is: its type (LWT_*) and type-specific data.
typedef struct st_LWPanControlDesc {
    int type;
    int width, height; // LWT_AREA: the hot area's size in pixels
    LWXPanelID xpanel; // LWT_XPANEL: the view to embed
} LWPanControlDesc;

typedef struct st_LWDisplayMetrics {
    int width, height; // screen size, pixels
    int pixX, pixY;    // pixel aspect
    int maxColors, depth;
    int textHeight; // height of the panel font, pixels
    int textAscent;
} LWDisplayMetrics;

// Drawing into a panel (panel pixels, origin top-left). `color` is an LWP_* palette index.
typedef struct st_LWDrawFuncs {
    void (*drawPixel)(LWPanelID panel, int color, int x, int y);
    void (*drawRGBPixel)(LWPanelID panel, int r, int g, int b, int x, int y);
    void (*drawLine)(LWPanelID panel, int color, int x1, int y1, int x2, int y2);
    void (*drawBox)(LWPanelID panel, int color, int x, int y, int w, int h);
    void (*drawRGBBox)(LWPanelID panel, int r, int g, int b, int x, int y, int w, int h);
    void (*drawBorder)(LWPanelID panel, int indent, int x, int y, int w, int h);
    int (*textWidth)(LWPanelID panel, const char* text);  // pixels
    int (*textHeight)(LWPanelID panel, const char* text); // pixels
    const LWDisplayMetrics* (*dispMetrics)(void);
    void (*drawText)(LWPanelID panel, const char* text, int color, int x, int y);
} LWDrawFuncs;

// Panels are created, driven and destroyed on the user-interface thread only.
typedef struct st_LWPanelFuncs {
    // A new, closed panel titled `title`, or null when the host cannot make one.
    LWPanelID (*create)(const char* title);
    void (*destroy)(LWPanelID panel);
    // Show the panel with PANF_* flags; returns 1 when it opened (for a blocking panel: closed
    // with OK), 0 when it could not open (or was cancelled).
    int (*open)(LWPanelID panel, int flags);
    int (*handle)(LWPanelID panel, int flags); // process pending events; 0 once closed
    void (*draw)(LWPanelID panel, int drawMode);
    void (*close)(LWPanelID panel);
    void (*get)(LWPanelID panel, int attribute, void* value);
    void (*set)(LWPanelID panel, int attribute, void* value);
    // Add a control of class `controlClass` (LWCTL_*) with the description and label (may be
    // empty); null on failure. Controls belong to the panel.
    LWControlID (*addControl)(LWPanelID panel, const char* controlClass,
                              const LWPanControlDesc* desc, const char* label);
    LWControlID (*nextControl)(LWPanelID panel, LWControlID control); // null starts the walk
    void (*ctlGet)(LWControlID control, int attribute, void* value);
    void (*ctlSet)(LWControlID control, int attribute, void* value);
    void (*ctlDraw)(LWControlID control, int drawMode);
    LWDrawFuncs* drawFuncs;
    void* user_data; // free for the plug-in
    int version;
} LWPanelFuncs;

} // extern "C"
