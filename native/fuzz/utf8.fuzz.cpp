// The UTF-8 rules every reader of outside text leans on: decoding any bytes
// gives valid text (valid text unchanged), walking code points always moves
// forward inside the text, and splitting and trimming stay within their input.
#include "fuzz_check.hpp"
#include "text/lower_case.hpp"
#include "text/utf8.hpp"

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::as_text(data, size);
    const bool valid = text::is_valid_utf8(bytes);
    const std::string decoded = text::decode_utf8_lossy(bytes);
    fuzz::require(text::is_valid_utf8(decoded), "decoded text is valid");
    fuzz::require(!valid || decoded == bytes, "valid text comes back unchanged");

    for (std::size_t pos = 0; pos < decoded.size();) {
        const std::size_t before = pos;
        const char32_t c = text::next_code_point(decoded, pos);
        fuzz::require(pos > before && pos <= decoded.size(), "walk moves forward inside the text");
        fuzz::require(c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF), "a scalar value");
    }
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t before = pos;
        (void)text::next_code_point(bytes, pos);
        fuzz::require(pos > before && pos <= bytes.size(), "walk over bad bytes stays inside");
    }

    const std::string_view trimmed = text::trim_white_space(decoded);
    fuzz::require(trimmed.data() >= decoded.data() && trimmed.data() + trimmed.size() <= decoded.data() + decoded.size(),
                  "trimmed text lies within the text");
    for (const std::string_view line : text::split_lines(bytes))
        fuzz::require(line.find('\n') == std::string_view::npos, "lines without line feeds");
    for (const std::string_view token : text::split_tokens(decoded, "()"))
        fuzz::require(!token.empty() && token.find_first_of(" \t\n()") == std::string_view::npos, "tokens are words");
    fuzz::require(text::to_lower_ascii(bytes).size() == bytes.size(), "ASCII lowering keeps the length");
    fuzz::require(text::is_valid_utf8(text::lower_case(decoded)), "lowered text stays valid");
    return 0;
}
