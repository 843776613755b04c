// The module descriptor, server records and activation functions: how the host finds the servers
// of a plug-in module and starts them.
#pragma once

#include "framework/host/lwtypes.h"

extern "C" {

// One server of a module: its class (the kind of plug-in, a name fixed by the host), its own name,
// the activation the host calls to start it, and tag information (always null here).
typedef int ActivateFunc(int version, GlobalFunc* global, void* local, void* serverData);

typedef struct st_ServerTagInfo {
    const char* string;
    unsigned int tag;
} ServerTagInfo;

typedef struct st_ServerRecord {
    const char* className;
    const char* name;
    ActivateFunc* activate;
    ServerTagInfo* tagInfo;
} ServerRecord;

// The record a module exports as `_mod_descrip`: five 32-bit words and two functions, then the
// server table, which ends with an all-null record.
typedef struct st_ModuleDescriptor {
    unsigned int sysSync;
    unsigned int sysVersion;
    unsigned int sysMachine;
    void* (*startup)(void);
    void (*shutdown)(void* serverData);
    ServerRecord* serverDefs;
} ModuleDescriptor;

#define MOD_SYSSYNC 0x04121994u
#define MOD_SYSVER 3u
#define MOD_MACHINE 0x300u

// Activation results.
#define AFUNC_OK 0
#define AFUNC_BADVERSION 1
#define AFUNC_BADGLOBAL 2
#define AFUNC_BADLOCAL 3
#define AFUNC_BADAPP 4

}  // extern "C"
