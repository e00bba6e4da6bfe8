#pragma once
// The kind a host name gives: people and makers name devices after what they
// are ("Johns-iPhone", "echo-dot", "BRW3C2AF41B9C0E").
#include <string>
#include <string_view>

namespace zemvo::discovery {

// One of the page's kind keys, or empty text when no word of the name says
// what the device is. A pattern counts only at the start of a word (after the
// name's start or a character that is not a letter), so "cam" is found in
// "Front-Cam" but not in "Scamander"; the shortest words must also end there.
std::string kind_from_host_name(std::string_view host_name);

}  // namespace zemvo::discovery
