// The shared library is the core library linked whole; this unit only gives the library target a
// source of its own. `_mod_descrip` (module_descriptor.cpp) is the one symbol module.map exports.
#include "framework/module_descriptor.h"
