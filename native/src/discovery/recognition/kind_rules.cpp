#include "discovery/recognition/kind_rules.hpp"

#include "discovery/recognition/host_name_kinds.hpp"
#include "discovery/recognition/maker_kinds.hpp"
#include "text/utf8.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string_view>

namespace zemvo::discovery {
namespace {

bool offers(const KindEvidence& e, std::initializer_list<std::string_view> types) {
    return std::any_of(e.service_types.begin(), e.service_types.end(), [&](const std::string& t) {
        const std::string lower = text::to_lower_ascii(t);
        return std::find(types.begin(), types.end(), lower) != types.end();
    });
}

bool open(const KindEvidence& e, std::uint16_t port) {
    return std::find(e.services.begin(), e.services.end(), port) != e.services.end();
}

// The UPnP device type's own word: "MediaRenderer" of
// "urn:schemas-upnp-org:device:MediaRenderer:1".
std::string upnp_word(const std::string& type) {
    const std::string lower = text::to_lower_ascii(type);
    const auto at = lower.find(":device:");
    if (at == std::string::npos) return {};
    const auto start = at + 8;
    return lower.substr(start, lower.find(':', start) - start);
}

// "TV" as a word of its own (not inside "KTV" or "TVersity").
bool says_tv(const std::string& text) {
    const std::string lower = text::to_lower_ascii(text);
    for (std::size_t at = lower.find("tv"); at != std::string::npos; at = lower.find("tv", at + 1)) {
        const bool start = at == 0 || !std::isalnum(static_cast<unsigned char>(lower[at - 1]));
        const bool end = at + 2 == lower.size() || !std::isalpha(static_cast<unsigned char>(lower[at + 2]));
        if (start && end) return true;
    }
    return lower.find("television") != std::string::npos;
}

}  // namespace

std::string kind_from_evidence(const KindEvidence& e) {
    const std::string upnp = upnp_word(e.upnp_type);
    if (offers(e, {"_ipp._tcp", "_ipps._tcp", "_pdl-datastream._tcp", "_printer._tcp"}) || upnp == "printer") {
        return "printer";
    }
    if (upnp == "mediarenderer" && (says_tv(e.upnp_name) || says_tv(e.upnp_model))) return "tv";
    // A maker that makes one kind of thing outranks the ports a NAS or a
    // camera also opens.
    if (auto kind = kind_of_maker(e.vendor); !kind.empty()) return kind;
    if (e.workstation && (open(e, 445) || open(e, 139) || open(e, 3389))) return "pc";
    if (upnp == "digitalsecuritycamera") return "camera";
    if (upnp == "zoneplayer") return "speaker";
    // A raw print port beside a print protocol is a printer even when it
    // announces nothing.
    if (open(e, 9100) && (open(e, 631) || open(e, 515))) return "printer";
    for (const std::string& name : e.names) {
        if (auto kind = kind_from_host_name(name); !kind.empty()) return kind;
    }
    return {};
}

}  // namespace zemvo::discovery
