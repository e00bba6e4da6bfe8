#pragma once
// export_text: a text the page made (a list as CSV), written under the name
// the page gives in the Documents folder, beside the map file and with the
// map file's care.
#include "bridge/answer.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace zemvo::actions {

inline constexpr const char* bad_file_name =
    "That file name cannot be used: give a plain name, without a folder, a drive or a device.";

// A name that stays in the folder it is written to on every system: valid
// UTF-8 of at most 200 bytes, no folder separator, drive, stream or control
// character, none of the characters Windows refuses, not "." or "..", no
// blank or dot at the end (Windows drops them, and another name would be
// written), and none of the names Windows keeps for devices (CON, NUL,
// COM1, LPT1, … with any extension).
bool plain_file_name(std::string_view name);

// Writes text, byte for byte, as the file `name` in folder and answers its
// path text. A name that is not plain: bad_file_name, before anything else;
// no folder: "unknown path"; a failure: the system failure text, with the
// previous file left whole.
Answer export_text(const std::optional<std::filesystem::path>& folder, std::string_view name, std::string_view text);

}  // namespace zemvo::actions
