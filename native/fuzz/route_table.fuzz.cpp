// The route tool's listing in both forms (`route print` and `ip route`): the
// gateway found is always a strict IPv4 address or nothing.
#include "discovery/route_table.hpp"
#include "fuzz_check.hpp"
#include "text/ipv4.hpp"

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view output = fuzz::as_text(data, size);
    const std::string windows = discovery::parse_route_print(output);
    const std::string linux_form = discovery::parse_ip_route(output);
    fuzz::require(windows.empty() || text::is_ipv4(windows), "route print gateway is an address");
    fuzz::require(linux_form.empty() || text::is_ipv4(linux_form), "ip route gateway is an address");
    fuzz::require(discovery::parse_default_gateway(output, platform::RouteListing::route_print) == windows,
                  "listing choice reads route print the same");
    fuzz::require(discovery::parse_default_gateway(output, platform::RouteListing::ip_route) == linux_form,
                  "listing choice reads ip route the same");
    return 0;
}
