// How the reference host presents itself to a module: as Layout, as the modeler or as a render
// node, told through the "System ID" and "Product Info" words.
#pragma once

#include <cstdint>

namespace refhost {

enum class HostMode { Layout, Modeler, RenderNode };

// The "System ID" word: the application type sits in the high nibble (0x00000000 Layout,
// 0x10000000 modeler, 0x20000000 render node); the low bits carry a serial number of 0.
std::uint32_t systemIdWord(HostMode mode);

// The "Product Info" word: product in bits 0-3, build in bits 4-15, minor version in bits 16-19,
// major version in bits 20-23. The reference host reports product 1, version 9.6, build 1.
std::uint32_t productInfoWord();

// The "Locale Info" word: the language of the host's texts in the low 16 bits (a Windows language
// ID). The reference host speaks English (0x0409).
std::uint32_t localeInfoWord();

// "Layout", "Modeler" or "RenderNode", for messages and test names.
const char* hostModeName(HostMode mode);

} // namespace refhost
