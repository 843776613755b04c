// Variant parameters ("LWVParmFuncs 2"): values that may be constant, enveloped or textured, and
// the initialisation of micro-polygon records.
#pragma once

#include "framework/host/lwio.h"
#include "framework/host/lwtxtr.h"
#include "framework/host/lwtypes.h"

extern "C" {

#define LWVPARMFUNCS_GLOBAL "LWVParmFuncs 2"

// Parameter types (our own numbering): how values are shown and how many components they have.
#define LWVP_FLOAT 1   // one double
#define LWVP_PERCENT 2 // one double, 1.0 = 100 %
#define LWVP_DIST 3    // one double, metres
#define LWVP_ANGLE 4   // one double, radians
#define LWVP_COLOR 5   // three doubles, linear RGB
#define LWVP_VECTOR 6  // three doubles

// Creation flags.
#define LWVPF_ENVELOPE (1 << 0) // may be enveloped
#define LWVPF_TEXTURE (1 << 1)  // may be textured

typedef struct st_LWVParmFuncs {
    LWVParmID (*create)(int type, int flags); // null on failure
    void (*destroy)(LWVParmID parm);
    // Name the parameter's channels (for envelopes) and its owner (for messages).
    void (*setup)(LWVParmID parm, const char* channelName, LWChanGroupID group,
                  const char* ownerName);
    LWError (*copy)(LWVParmID to, LWVParmID from);
    LWError (*load)(LWVParmID parm, LWLoadState* load);
    LWError (*save)(LWVParmID parm, LWSaveState* save);
    // Value at `time`, evaluated at `mp` when the parameter is textured (mp may be null for
    // untextured parameters); writes one or three doubles. Returns the type's component count.
    int (*getVal)(LWVParmID parm, LWTime time, LWMicropol* mp, double* value);
    int (*setVal)(LWVParmID parm, const double* value);
    int (*getState)(LWVParmID parm); // LWVPF_* bits in use
    void (*setState)(LWVParmID parm, int state);
    // Reset every field of a micro-polygon to neutral values: zero vectors and lengths, identity
    // transforms, null ids and ray functions, cosine 1.
    void (*initMP)(LWMicropol* mp);
} LWVParmFuncs;

} // extern "C"
