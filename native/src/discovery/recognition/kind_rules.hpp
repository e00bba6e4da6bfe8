#pragma once
// Which kind of device the plain evidence says it is, and its model. Pure
// rules: no evidence, no kind.
#include <cstdint>
#include <string>
#include <vector>

namespace zemvo::discovery {

struct KindEvidence {
    std::string vendor;                      // the maker's brand (vendor_for_mac)
    std::vector<std::string> service_types;  // DNS-SD types, "_ipp._tcp" and so on
    std::string upnp_type;                   // the description's deviceType
    std::string upnp_name;                   // its friendlyName
    std::string upnp_model;                  // its modelName
    bool workstation = false;                // NetBIOS: a unique <00> name
    std::vector<std::uint16_t> services;     // open TCP ports
    std::vector<std::string> names;          // the names the device goes by, cleaned
};

// One of the page's kind keys ("printer", "tv", "pc", "nas", "camera",
// "speaker", "console", "heating", "phone", "tablet", "laptop"), or empty text
// when nothing plain is known. What the device announces comes first, then a
// maker that makes one kind of thing, then the words of its names.
std::string kind_from_evidence(const KindEvidence& evidence);

}  // namespace zemvo::discovery
