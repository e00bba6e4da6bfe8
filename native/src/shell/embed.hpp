#pragma once
// Carries a file built or kept beside the sources inside the executable's
// read-only data: quicker to build than a generated array, and byte-exact.
// ELF returns to the compiler's section with .previous; the PE assembler
// knows no section stack, so there the block ends in .text, where the
// compiler's own output goes on.
#include <cstdint>
#include <span>

#if defined(_WIN32)
#define ZEMVO_EMBED_SECTION ".section .rdata,\"dr\"\n"
#define ZEMVO_EMBED_BACK ".text\n"
#else
#define ZEMVO_EMBED_SECTION ".section .rodata\n"
#define ZEMVO_EMBED_BACK ".previous\n"
#endif

#define ZEMVO_EMBED(sym, file)                                                                   \
    asm(ZEMVO_EMBED_SECTION ".balign 16\n.global " #sym "\n" #sym ":\n.incbin \"" file "\"\n"    \
        ".global " #sym "_end\n" #sym "_end:\n" ZEMVO_EMBED_BACK);                                \
    extern "C" const std::uint8_t sym[];                                                          \
    extern "C" const std::uint8_t sym##_end[];                                                    \
    static std::span<const std::uint8_t> sym##_bytes() {                                          \
        return {sym, static_cast<std::size_t>(sym##_end - sym)};                                  \
    }
