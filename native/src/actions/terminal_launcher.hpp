#pragma once
// open_terminal: an SSH or Telnet session to a device in a terminal window of
// its own, started and left to itself.
#include "actions/launcher.hpp"
#include "bridge/answer.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::actions {

inline constexpr const char* session_rejected = "That IP address or user name cannot be used for a session.";

struct Session {
    std::string title;                 // "SSH 192.168.1.20"
    std::vector<std::string> command;  // {"ssh", "admin@192.168.1.20"} or {"telnet", "192.168.1.20"}

    bool operator==(const Session&) const = default;
};

// Checks the address (strict, untrimmed), the user name (trimmed: empty, or up
// to 64 of A-Z a-z 0-9 . _ - not starting with -) and the kind ("ssh" or
// "telnet"), in that order; none when any check fails.
std::optional<Session> make_session(std::string_view kind, std::string_view ip, std::string_view user);

// The command: checks, then starts the platform's terminal with the session.
// A rejected call starts nothing.
Answer open_terminal(const Launcher& launcher, std::string_view kind, std::string_view ip, std::string_view user);

}  // namespace zemvo::actions
