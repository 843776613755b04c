// Particle services: the particle systems attached to an item and the per-particle data buffers.
//
// Particle data is read buffer by buffer: get a buffer's handle by its flag (LWPSB_*), then read
// one particle's value from it by index. A system without a given buffer returns a null handle.
// Reading is safe from several threads; adding, removing and setting is not.
#pragma once

#include "framework/host/lwio.h"
#include "framework/host/lwtypes.h"

extern "C" {

#define LWPSYSFUNCS_GLOBAL "Particle Services"

typedef struct st_LWPSBuf* LWPSBufID; // one data buffer of a particle system

// Buffer flags: one bit per kind of per-particle data. POS, SIZ, SCL, ROT, VEL, ID and ENB are
// fixed by the host; the rest are our numbering. The comment gives what one particle's value holds.
#define LWPSB_POS 0x0001  // position, 3 floats, world space
#define LWPSB_SIZ 0x0002  // size, 1 float
#define LWPSB_SCL 0x0004  // scale, 3 floats
#define LWPSB_ROT 0x0008  // rotation: heading, pitch, bank, 3 floats, radians
#define LWPSB_VEL 0x0010  // velocity, 3 floats, units per second
#define LWPSB_AGE 0x0020  // age, 1 float, seconds
#define LWPSB_FCE 0x0040  // force, 3 floats
#define LWPSB_PRS 0x0080  // pressure, 1 float
#define LWPSB_TMP 0x0100  // temperature, 1 float
#define LWPSB_MAS 0x0200  // mass, 1 float
#define LWPSB_LNK 0x0400  // link to another particle, 1 int
#define LWPSB_ID 0x0800   // particle ID, 1 unsigned 32-bit int, stable over time
#define LWPSB_ENB 0x1000  // enable state, 1 byte (LWPST_*)
#define LWPSB_RGBA 0x2000 // colour and alpha, 4 floats
#define LWPSB_CAGE 0x4000 // collision age, 1 float

// Enable states (LWPSB_ENB); LWPST_ALIVE is fixed by the host.
#define LWPST_DEAD 0
#define LWPST_ALIVE 1
#define LWPST_LIMBO 2

// Particle system types (`create`); our numbering.
#define LWPSYS_PRTCL 0 // points
#define LWPSYS_TRAIL 1 // two-point trails

// Data types of a buffer added with `addBuf`; our numbering.
#define LWPSBT_FLOAT 0
#define LWPSBT_INT 1
#define LWPSBT_CHAR 2

typedef struct st_LWPSBufDesc {
    const char* name;
    int dataType; // LWPSBT_*
    int dataSize; // values per particle
} LWPSBufDesc;

typedef struct st_LWPSysFuncs {
    LWPSysID (*create)(int bufFlags, int type); // type: LWPSYS_*
    int (*destroy)(LWPSysID psys);
    int (*init)(LWPSysID psys, int count); // makes room for `count` particles
    void (*cleanup)(LWPSysID psys);
    void (*load)(LWPSysID psys, const LWLoadState* state);
    void (*save)(LWPSysID psys, const LWSaveState* state);
    int (*getPCount)(LWPSysID psys); // particles, alive or not
    void (*attach)(LWPSysID psys, LWItemID item);
    void (*detach)(LWPSysID psys, LWItemID item);
    // Particle systems attached to an item: an array ended by a null entry, owned by the host,
    // valid until the scene changes; null when the item has none.
    LWPSysID* (*getPSys)(LWItemID item);
    LWPSBufID (*addBuf)(LWPSysID psys, LWPSBufDesc desc);
    LWPSBufID (*getBufID)(LWPSysID psys, int bufFlag);   // one LWPSB_* bit; null when absent
    void (*setBufData)(LWPSBufID buf, const void* data); // all particles at once
    void (*getBufData)(LWPSBufID buf, void* data);
    int (*addParticle)(LWPSysID psys); // index of the new particle
    void (*setParticle)(LWPSBufID buf, int index, const void* data);
    // Copies particle `index`'s value (0 .. getPCount - 1) into `data`, sized per LWPSB_*.
    void (*getParticle)(LWPSBufID buf, int index, void* data);
    void (*remParticle)(LWPSysID psys, int index);
} LWPSysFuncs;

} // extern "C"
