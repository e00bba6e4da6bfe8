#pragma once
// open_browser: a device's own web page in the browser the user chose, or in
// the desktop's default browser.
#include "actions/launcher.hpp"
#include "bridge/answer.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zemvo::actions {

inline constexpr const char* address_rejected = "That is not a valid IPv4 address.";

// "http://" or "https://" and the address, once trimmed of white space and
// read strictly; none when it is not an IPv4 address.
std::optional<std::string> page_address(std::string_view ip, bool https);

// The command: the chosen browser when it can be started, else the default
// one. A rejected address starts nothing.
Answer open_browser(const Launcher& launcher, std::string_view ip, std::string_view choice, bool https);

// Any web address in the desktop's default browser, without waiting: null, or
// the system failure text of the last way tried.
Answer open_in_default_browser(const std::string& url);

}  // namespace zemvo::actions
