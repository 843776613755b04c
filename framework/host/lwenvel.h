// Animation envelopes and channels: values that change over time, such as surface channels
// with an envelope.
//
// Evaluation only reads the envelope and may run on several render threads at once.
#pragma once

#include "framework/host/lwio.h"
#include "framework/host/lwtypes.h"

extern "C" {

#define LWENVELOPEFUNCS_GLOBAL "Animation Envelopes"
#define LWCHANNELINFO_GLOBAL "Channel Info 2"

typedef struct st_LWEnvKey* LWEnvKeyframeID; // one key of an envelope

// Envelope types (`create`); our numbering.
#define LWET_FLOAT 2
#define LWET_DISTANCE 3
#define LWET_PERCENT 4
#define LWET_ANGLE 5

// Key and envelope tags for keyGet/keySet/egGet/egSet; our numbering.
#define LWKEY_VALUE 0
#define LWKEY_TIME 1
#define LWKEY_SHAPE 2 // LWSHAPE_*
#define LWKEY_TENSION 3
#define LWKEY_CONTINUITY 4
#define LWKEY_BIAS 5
#define LWKEY_PARAM_0 6
#define LWKEY_PARAM_1 7
#define LWKEY_PARAM_2 8
#define LWKEY_PARAM_3 9

#define LWENVTAG_VISIBLE 0
#define LWENVTAG_PREBEHAVE 1 // LWBEH_*
#define LWENVTAG_POSTBEHAVE 2
#define LWENVTAG_KEYCOUNT 3

// Interpolation of the span ending at a key.
#define LWSHAPE_TCB 0
#define LWSHAPE_HERM 1
#define LWSHAPE_BEZI 2
#define LWSHAPE_LINE 3
#define LWSHAPE_STEP 4
#define LWSHAPE_BEZ2 5

// Behaviour before the first and after the last key.
#define LWBEH_RESET 0
#define LWBEH_CONSTANT 1
#define LWBEH_REPEAT 2
#define LWBEH_OSCILLATE 3
#define LWBEH_OFFSET 4
#define LWBEH_LINEAR 5

typedef struct st_LWEnvelopeFuncs {
    LWEnvelopeID (*create)(LWChanGroupID group, const char* name, int type); // type: LWET_*
    void (*destroy)(LWEnvelopeID env);
    LWChanGroupID (*createGroup)(LWChanGroupID parent, const char* name);
    void (*destroyGroup)(LWChanGroupID group);
    LWError (*copy)(LWEnvelopeID to, LWEnvelopeID from);
    LWError (*load)(LWEnvelopeID env, const LWLoadState* state);
    LWError (*save)(LWEnvelopeID env, const LWSaveState* state);
    double (*evaluate)(LWEnvelopeID env, LWTime time); // the value at `time`, seconds
    int (*edit)(LWChanGroupID group, LWEnvelopeID env, int flags, void* data);
    int (*envAge)(LWEnvelopeID env); // changes whenever the envelope changes
    LWEnvKeyframeID (*createKey)(LWEnvelopeID env, LWTime time, double value);
    void (*destroyKey)(LWEnvelopeID env, LWEnvKeyframeID key);
    LWEnvKeyframeID (*findKey)(LWEnvelopeID env, LWTime time);
    LWEnvKeyframeID (*nextKey)(LWEnvelopeID env, LWEnvKeyframeID key); // null key: the first
    LWEnvKeyframeID (*prevKey)(LWEnvelopeID env, LWEnvKeyframeID key); // null key: the last
    int (*keySet)(LWEnvelopeID env, LWEnvKeyframeID key, int tag, void* value); // LWKEY_*
    int (*keyGet)(LWEnvelopeID env, LWEnvKeyframeID key, int tag, void* value);
    int (*setEnvEvent)(LWEnvelopeID env,
                       void (*callback)(void* data, LWEnvelopeID env, int event, void* eventData),
                       void* data);
    int (*egSet)(LWEnvelopeID env, LWChanGroupID group, int tag, void* value); // LWENVTAG_*
    int (*egGet)(LWEnvelopeID env, LWChanGroupID group, int tag, void* value);
} LWEnvelopeFuncs;

// Channels of the scene: acquired by the module, not otherwise used.
typedef struct st_LWChannelInfo {
    LWChanGroupID (*nextGroup)(LWChanGroupID parent, LWChanGroupID group);
    LWChannelID (*nextChannel)(LWChanGroupID parent, LWChannelID channel);
    const char* (*groupName)(LWChanGroupID group);
    const char* (*channelName)(LWChannelID channel);
    LWChanGroupID (*groupParent)(LWChanGroupID group);
    int (*channelType)(LWChannelID channel); // LWET_*
    double (*channelEvaluate)(LWChannelID channel, LWTime time);
    LWEnvelopeID (*channelEnvelope)(LWChannelID channel);
} LWChannelInfo;

} // extern "C"
