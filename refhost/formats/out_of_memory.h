// The one wording for an allocation the machine could not give: a bare std::bad_alloc tells a
// user nothing, so every place that asks for memory in proportion to its input catches it and
// says what it was loading or building and how many bytes that needed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace refhost {

// "out of memory for <what>: <bytes> bytes asked for"
std::string outOfMemoryMessage(std::string_view what, std::uintmax_t bytes);

} // namespace refhost
