#include "spatial/ray_box_wide.h"

namespace varnix {

namespace {

bool cpuHasAvx2() {
    __builtin_cpu_init(); // may run before the runtime's own initialisation
    return __builtin_cpu_supports("avx2") != 0;
}

} // namespace

bool wideBoxTests = cpuHasAvx2();

} // namespace varnix
