#pragma once
// The maker's web server: one host, fixed at build time, serves the update
// sources, the download page and the usage report.
#include <string>
#include <string_view>

namespace zemvo {

inline constexpr std::string_view feed_path = "/wp-json/velkarn/v1/updates/zemvo";
inline constexpr std::string_view version_file_path = "/brisvel/version.json";
inline constexpr std::string_view download_page_path = "/brisvel/";
inline constexpr std::string_view report_path = "/wp-json/velkarn/v1/ping";

struct VendorServer {
    std::string host;       // a host name, optionally with ":port"
    std::string ca_bundle;  // PEM file of the trusted authorities; empty: the system's

    std::string url(std::string_view path) const { return "https://" + host + std::string(path); }
};

// The build's configured host, checked against the system's trusted roots.
inline VendorServer configured_vendor() { return {ZEMVO_VENDOR_HOST, {}}; }

}  // namespace zemvo
