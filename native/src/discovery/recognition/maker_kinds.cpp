#include "discovery/recognition/maker_kinds.hpp"

#include "text/utf8.hpp"

#include <algorithm>
#include <iterator>

namespace zemvo::discovery {
namespace {

struct MakerKind {
    std::string_view brand;  // lower case, as brand_name gives it once folded
    std::string_view kind;
};

// Each brand is brand_name() of the maker's registry entry, folded; the table
// test holds the registry's own organisation names, so a change in how brands
// are cut shows there rather than as a maker that silently stops counting.
constexpr MakerKind makers[] = {
    // Storage
    {"synology", "nas"},
    {"qnap", "nas"},
    // Cameras and doorbells
    {"hikvision", "camera"},
    {"dahua", "camera"},
    {"axis", "camera"},
    {"reolink innovation", "camera"},
    {"amcrest", "camera"},
    {"wyze labs", "camera"},
    {"ring", "camera"},
    {"vivotek", "camera"},
    {"uniview", "camera"},
    // Games consoles
    {"nintendo", "console"},
    {"sony interactive", "console"},
    // Speakers
    {"sonos", "speaker"},
    {"bose", "speaker"},
    // Thermostats and boilers
    {"nest labs", "heating"},
    {"ecobee", "heating"},
    {"tado", "heating"},
    {"viessmann", "heating"},
    {"vaillant", "heating"},
};

}  // namespace

std::string kind_of_maker(std::string_view brand) {
    const std::string folded = text::to_lower_ascii(brand);
    const auto it = std::find_if(std::begin(makers), std::end(makers),
                                 [&](const MakerKind& m) { return m.brand == folded; });
    return it == std::end(makers) ? std::string() : std::string(it->kind);
}

}  // namespace zemvo::discovery
