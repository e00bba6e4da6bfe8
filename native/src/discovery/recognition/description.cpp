#include "discovery/recognition/description.hpp"

#include <pugixml.hpp>

namespace zemvo::discovery {
namespace {

// Elements are matched by local name: devices write the UPnP namespace with
// and without a prefix.
std::string_view local_name(const char* name) {
    const std::string_view n(name);
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

pugi::xml_node child(pugi::xml_node parent, std::string_view name) {
    for (auto c : parent.children()) {
        if (c.type() == pugi::node_element && local_name(c.name()) == name) return c;
    }
    return {};
}

std::string text_of(pugi::xml_node parent, std::string_view name) {
    return child(parent, name).child_value();
}

}  // namespace

std::optional<DeviceDescription> read_description(std::string_view xml) {
    if (xml.size() > description_limit) return std::nullopt;
    pugi::xml_document doc;
    // Only character references and the predefined entities are expanded;
    // a document type is rejected (parse_doctype off keeps it out of the
    // tree, and pugixml never declares entities or fetches anything).
    const unsigned options = pugi::parse_escapes | pugi::parse_wnorm_attribute | pugi::parse_eol;
    const auto result = doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8);
    if (!result) return std::nullopt;
    const auto root = doc.document_element();
    if (!root || local_name(root.name()) != "root") return std::nullopt;
    const auto device = child(root, "device");
    if (!device) return std::nullopt;
    return DeviceDescription{text_of(device, "friendlyName"), text_of(device, "deviceType"),
                             text_of(device, "manufacturer"), text_of(device, "modelName")};
}

}  // namespace zemvo::discovery
