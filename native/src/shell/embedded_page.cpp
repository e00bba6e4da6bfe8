#include "shell/embedded_page.hpp"

#include <brotli/decode.h>

#include <cstdint>

// The build writes the compressed page; the assembler copies it into read-only
// data, which is quicker to build than a generated array and keeps it byte-exact.
asm(".section .rodata\n"
    ".balign 16\n"
    ".global zemvo_page_br\n"
    "zemvo_page_br:\n"
    ".incbin \"" ZEMVO_PAGE_BR "\"\n"
    ".global zemvo_page_br_end\n"
    "zemvo_page_br_end:\n"
    ".previous\n");

extern "C" const std::uint8_t zemvo_page_br[];
extern "C" const std::uint8_t zemvo_page_br_end[];

namespace zemvo::shell {

std::expected<std::string, std::string> embedded_page() {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state) return std::unexpected("out of memory");

    std::string out;
    const std::uint8_t* next_in = zemvo_page_br;
    std::size_t avail_in = static_cast<std::size_t>(zemvo_page_br_end - zemvo_page_br);
    BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        std::uint8_t chunk[1 << 16];
        std::uint8_t* next_out = chunk;
        std::size_t avail_out = sizeof chunk;
        r = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - avail_out);
    }
    const char* why = BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state));
    BrotliDecoderDestroyInstance(state);
    if (r != BROTLI_DECODER_RESULT_SUCCESS) return std::unexpected(std::string("embedded page is damaged: ") + why);
    return out;
}

}  // namespace zemvo::shell
