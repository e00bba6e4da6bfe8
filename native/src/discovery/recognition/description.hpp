#pragma once
// A UPnP device description (the XML a device serves at its LOCATION), read
// with a real XML parser: no document type, no entities beyond the five
// predefined ones, no outside references.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zemvo::discovery {

inline constexpr std::size_t description_limit = 64 * 1024;

struct DeviceDescription {
    std::string friendly_name;
    std::string device_type;  // urn:schemas-upnp-org:device:MediaRenderer:1, say
    std::string manufacturer;
    std::string model_name;
};

// The root device's members. Nothing for text over description_limit, text
// that is not well-formed XML, or a document without root/device.
std::optional<DeviceDescription> read_description(std::string_view xml);

}  // namespace zemvo::discovery
