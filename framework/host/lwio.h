// Load and save states: how a handler reads and writes its settings in scene and object files.
//
// The host does the encoding (text in scene files, binary in object files); a handler only sees
// typed reads and writes of 8/16/32-bit integers, 32-bit floats and strings, grouped into nested
// blocks named by four-character IDs. Every function takes the state's `readData`/`writeData`
// as its first argument. States are valid only during the callback that receives them.
#pragma once

#include "framework/host/lwtypes.h"

extern "C" {

// I/O modes: which kind of file the state reads or writes.
#define LWIO_OBJECT 0 // object file (binary)
#define LWIO_SCENE 1  // scene file (text)

// One block ID: the packed four-character ID and its text (the token written to scene files).
// Lists of block IDs end with {0, null}.
typedef struct st_LWBlockIdent {
    LWID id;
    const char* token;
} LWBlockIdent;

typedef struct st_LWLoadState {
    int ioMode;     // LWIO_OBJECT or LWIO_SCENE
    void* readData; // host's private state, first argument of every function below
    // Raw bytes: reads up to `len` bytes into `buf`; returns the count read, -1 at the end of
    // the enclosing block or on error.
    int (*read)(void* readData, char* buf, int len);
    // Typed reads of `count` values; each returns the number of values read (less than `count`
    // at the end of the enclosing block or on a malformed value).
    int (*readI1)(void* readData, char* vals, int count);
    int (*readI2)(void* readData, short* vals, int count);
    int (*readI4)(void* readData, int* vals, int count);
    int (*readU1)(void* readData, unsigned char* vals, int count);
    int (*readU2)(void* readData, unsigned short* vals, int count);
    int (*readU4)(void* readData, unsigned int* vals, int count);
    int (*readFP)(void* readData, float* vals, int count); // 32-bit floats
    // A zero-terminated string of at most `max` bytes including the terminator (longer strings
    // are cut and still terminated); returns its length in bytes, -1 when none could be read.
    int (*readStr)(void* readData, char* buf, int max);
    // Searches forward, inside the current block, for the next block whose ID is in `list`
    // (ended by {0, null}) and enters it; returns its ID, or 0 when the enclosing block ends.
    LWID (*findBlk)(void* readData, const LWBlockIdent* list);
    // Leaves the block entered last, skipping whatever of it was not read.
    void (*endBlk)(void* readData);
    int (*depth)(void* readData); // number of blocks entered
} LWLoadState;

typedef struct st_LWSaveState {
    int ioMode;      // LWIO_OBJECT or LWIO_SCENE
    void* writeData; // host's private state, first argument of every function below
    void (*write)(void* writeData, const char* buf, int len);
    void (*writeI1)(void* writeData, const char* vals, int count);
    void (*writeI2)(void* writeData, const short* vals, int count);
    void (*writeI4)(void* writeData, const int* vals, int count);
    void (*writeU1)(void* writeData, const unsigned char* vals, int count);
    void (*writeU2)(void* writeData, const unsigned short* vals, int count);
    void (*writeU4)(void* writeData, const unsigned int* vals, int count);
    void (*writeFP)(void* writeData, const float* vals, int count); // 32-bit floats
    void (*writeStr)(void* writeData, const char* str);             // zero-terminated
    // Opens a block named by `ident`; `leaf` nonzero when it will hold no nested blocks (scene
    // files then keep it on one line).
    void (*beginBlk)(void* writeData, const LWBlockIdent* ident, int leaf);
    void (*endBlk)(void* writeData);
    int (*depth)(void* writeData);
} LWSaveState;

// Convenience: call a state's function with its own data pointer.
#define LWLOAD_I1(ls, b, n) ((ls)->readI1((ls)->readData, (b), (n)))
#define LWLOAD_I2(ls, b, n) ((ls)->readI2((ls)->readData, (b), (n)))
#define LWLOAD_I4(ls, b, n) ((ls)->readI4((ls)->readData, (b), (n)))
#define LWLOAD_U1(ls, b, n) ((ls)->readU1((ls)->readData, (b), (n)))
#define LWLOAD_U2(ls, b, n) ((ls)->readU2((ls)->readData, (b), (n)))
#define LWLOAD_U4(ls, b, n) ((ls)->readU4((ls)->readData, (b), (n)))
#define LWLOAD_FP(ls, b, n) ((ls)->readFP((ls)->readData, (b), (n)))
#define LWLOAD_STR(ls, b, n) ((ls)->readStr((ls)->readData, (b), (n)))
#define LWLOAD_FIND(ls, list) ((ls)->findBlk((ls)->readData, (list)))
#define LWLOAD_END(ls) ((ls)->endBlk((ls)->readData))
#define LWLOAD_DEPTH(ls) ((ls)->depth((ls)->readData))

#define LWSAVE_I1(ss, b, n) ((ss)->writeI1((ss)->writeData, (b), (n)))
#define LWSAVE_I2(ss, b, n) ((ss)->writeI2((ss)->writeData, (b), (n)))
#define LWSAVE_I4(ss, b, n) ((ss)->writeI4((ss)->writeData, (b), (n)))
#define LWSAVE_U1(ss, b, n) ((ss)->writeU1((ss)->writeData, (b), (n)))
#define LWSAVE_U2(ss, b, n) ((ss)->writeU2((ss)->writeData, (b), (n)))
#define LWSAVE_U4(ss, b, n) ((ss)->writeU4((ss)->writeData, (b), (n)))
#define LWSAVE_FP(ss, b, n) ((ss)->writeFP((ss)->writeData, (b), (n)))
#define LWSAVE_STR(ss, s) ((ss)->writeStr((ss)->writeData, (s)))
#define LWSAVE_BEGIN(ss, ident, leaf) ((ss)->beginBlk((ss)->writeData, (ident), (leaf)))
#define LWSAVE_END(ss) ((ss)->endBlk((ss)->writeData))
#define LWSAVE_DEPTH(ss) ((ss)->depth((ss)->writeData))

} // extern "C"
