#include "refhost/formats/out_of_memory.h"

namespace refhost {

std::string outOfMemoryMessage(std::string_view what, std::uintmax_t bytes) {
    return "out of memory for " + std::string(what) + ": " + std::to_string(bytes) +
           " bytes asked for";
}

} // namespace refhost
