#include "shell/embedded_page.hpp"

#include "shell/embed.hpp"

#include <brotli/decode.h>

#include <cstdint>

ZEMVO_EMBED(zemvo_page_br, ZEMVO_PAGE_BR)

namespace zemvo::shell {

std::expected<std::string, std::string> embedded_page() {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state) return std::unexpected("out of memory");

    std::string out;
    const auto compressed = zemvo_page_br_bytes();
    const std::uint8_t* next_in = compressed.data();
    std::size_t avail_in = compressed.size();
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
