// The module's exported descriptor.
#pragma once

#include "framework/host/lwmodule.h"

extern "C" {
extern ModuleDescriptor _mod_descrip;
}
