// The built module defines exactly one dynamic symbol of its own, `_mod_descrip`: read from the
// module's dynamic symbol table (.dynsym) with <elf.h>, without an external tool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

// The defined (not undefined) names of an ELF64 little-endian file's .dynsym. Every offset read
// is checked against the file's size.
std::set<std::string> definedDynamicSymbols(const std::string& bytes) {
    auto fits = [&](std::uint64_t offset, std::uint64_t size) {
        return offset <= bytes.size() && size <= bytes.size() - offset;
    };
    Elf64_Ehdr header;
    if (!fits(0, sizeof header)) throw std::runtime_error("file too short for an ELF header");
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        throw std::runtime_error("not a 64-bit ELF file");

    auto section = [&](std::size_t index) {
        Elf64_Shdr s;
        const std::uint64_t at = header.e_shoff + index * std::uint64_t{header.e_shentsize};
        if (index >= header.e_shnum || !fits(at, sizeof s))
            throw std::runtime_error("section header out of the file");
        std::memcpy(&s, bytes.data() + at, sizeof s);
        return s;
    };

    std::set<std::string> names;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM) continue;
        const Elf64_Shdr strings = section(symbols.sh_link);
        if (!fits(symbols.sh_offset, symbols.sh_size) || !fits(strings.sh_offset, strings.sh_size))
            throw std::runtime_error("symbol table out of the file");
        for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.data() + symbols.sh_offset + at, sizeof symbol);
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= strings.sh_size) continue;
            const char* name = bytes.data() + strings.sh_offset + symbol.st_name;
            const std::size_t length =
                strnlen(name, static_cast<std::size_t>(strings.sh_size - symbol.st_name));
            if (length > 0) names.insert(std::string(name, length));
        }
    }
    return names;
}

TEST(ExportedSymbols, ModuleDefinesOnlyTheModuleDescriptor) {
    // Besides `_mod_descrip`, only symbols the linker itself may add to every shared library are
    // tolerated: `_init` and `_fini` (the library's constructor and destructor entry points) and
    // `__bss_start`, `_edata` and `_end` (the boundaries of its data segments).
    const std::set<std::string> toolchain{"_init", "_fini", "__bss_start", "_edata", "_end"};

    const std::set<std::string> defined = definedDynamicSymbols(readFile(kModule));
    EXPECT_TRUE(defined.contains("_mod_descrip"));
    for (const std::string& name : defined) {
        EXPECT_TRUE(name == "_mod_descrip" || toolchain.contains(name))
            << "the module exports " << name;
    }
}

} // namespace
} // namespace refhost::e2e
