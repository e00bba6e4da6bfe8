#pragma once
// The anonymous usage report: its cleaned members and its delivery.
#include "program/vendor.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zemvo::usage {

// The installation ID trimmed and lower-cased, or nothing when it is not 8 to
// 64 bytes of "a"-"z", "0"-"9" and "-".
std::optional<std::string> clean_install_id(std::string_view id);

std::string clean_locale(std::string_view locale);    // ASCII letters, "_", "-"; at most 12
std::string clean_state(std::string_view state);      // lower-cased "a"-"z"; at most 8
std::string clean_version(std::string_view version);  // ASCII letters, digits, "+-."; at most 24
std::string clean_os(std::string_view os);            // lower-cased ASCII letters, digits; at most 16

// This system's name as the report gives it.
std::string_view os_name();

// The report body, compact JSON with its members in byte order of their
// names; nothing when the ID is refused.
std::optional<std::string> usage_report(std::string_view install_id, std::string_view locale, std::string_view state,
                                        std::string_view version);

// Builds and posts the report; true only when a status below 400 came back.
// A refused ID makes no request.
bool send_usage_report(const VendorServer& server, std::string_view install_id, std::string_view locale,
                       std::string_view state, std::string_view version);

}  // namespace zemvo::usage
