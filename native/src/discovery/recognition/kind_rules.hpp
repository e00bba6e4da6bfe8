#pragma once
// Which kind of device the plain evidence says it is, and its model. Pure
// rules: no evidence, no kind.
#include <cstdint>
#include <string>
#include <vector>

namespace zemvo::discovery {

struct Evidence {
    std::string vendor;                      // the maker's brand (vendor_for_mac)
    std::vector<std::string> service_types;  // DNS-SD types, "_ipp._tcp" and so on
    std::string upnp_type;                   // the description's deviceType
    std::string upnp_name;                   // its friendlyName
    std::string upnp_model;                  // its modelName
    bool workstation = false;                // NetBIOS: a unique <00> name
    std::vector<std::uint16_t> services;     // open TCP ports
};

// One of the page's kind keys ("printer", "tv", "pc", "nas", "camera",
// "speaker", "console"), or empty text when nothing plain is known.
std::string kind_from_evidence(const Evidence& evidence);

}  // namespace zemvo::discovery
