// The download page scan: any version it reports has three parts and is
// written without leading zeros, however odd the page.
#include "fuzz_check.hpp"
#include "update/download_page.hpp"
#include "update/versions.hpp"

#include <string>

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto found = update::scan_download_page(fuzz::as_text(data, size));
    if (!found) return 0;
    const auto version = update::parse_version(*found);
    fuzz::require(version && version->size() == 3, "three parts");
    fuzz::require(*found == std::to_string((*version)[0]) + "." + std::to_string((*version)[1]) + "." +
                                std::to_string((*version)[2]),
                  "written without leading zeros or padding");
    return 0;
}
