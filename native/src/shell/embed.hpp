#pragma once
// Carries a file built or kept beside the sources inside the executable's
// read-only data: quicker to build than a generated array, and byte-exact.
#include <cstdint>
#include <span>

#define ZEMVO_EMBED(sym, file)                                                                   \
    asm(".section .rodata\n.balign 16\n.global " #sym "\n" #sym ":\n.incbin \"" file "\"\n"      \
        ".global " #sym "_end\n" #sym "_end:\n.previous\n");                                     \
    extern "C" const std::uint8_t sym[];                                                          \
    extern "C" const std::uint8_t sym##_end[];                                                    \
    static std::span<const std::uint8_t> sym##_bytes() {                                          \
        return {sym, static_cast<std::size_t>(sym##_end - sym)};                                  \
    }
