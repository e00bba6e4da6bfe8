// Version texts from the maker's server: reading never fails badly, and the
// order is a true order (antisymmetric, reflexive equality, "newer" one way only).
#include "fuzz_check.hpp"
#include "update/versions.hpp"

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    // Two versions in one input: before and after the first line feed.
    const std::size_t cut = text.find('\n');
    const std::string_view a = text.substr(0, cut);
    const std::string_view b = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);

    const auto va = update::parse_version(a);
    const auto vb = update::parse_version(b);
    const std::string na = update::normalise_version(a);
    fuzz::require(na.size() <= a.size(), "normal form is no longer");
    if (va) {
        fuzz::require(!va->empty(), "a version has a part");
        fuzz::require(update::parse_version(na) == va, "the normal form reads the same");
        fuzz::require(update::compare_versions(*va, *va) == 0, "a version equals itself");
        fuzz::require(!update::is_newer(a, a), "a version is not newer than itself");
    }
    if (va && vb) {
        const int ab = update::compare_versions(*va, *vb);
        fuzz::require(ab == -update::compare_versions(*vb, *va), "the order is antisymmetric");
        fuzz::require(update::is_newer(a, b) == (ab > 0), "newer means greater");
        fuzz::require(!(update::is_newer(a, b) && update::is_newer(b, a)), "newer one way only");
    } else {
        fuzz::require(!update::is_newer(a, b) && !update::is_newer(b, a), "no order without two versions");
    }
    return 0;
}
