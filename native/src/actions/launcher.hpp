#pragma once
// The one seam through which the launchers start programs, so tests can put a
// recorder in place of the real process starter.
#include "bridge/answer.hpp"
#include "platform/launch.hpp"

#include <chrono>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::actions {

struct Launcher {
    // The program's full path, or the system failure text when it is not there.
    std::function<std::expected<std::string, std::string>(std::string_view program)> find;
    // Starts it detached; the system failure text when it cannot be started.
    std::function<std::expected<void, std::string>(const std::string& path, const std::vector<std::string>& args)>
        start;
    // What a found program really is, its links followed.
    std::function<std::string(const std::string& path)> resolve;
    // Whether a started session left its mark before the wait ran out.
    std::function<bool(const platform::SessionMark& mark)> session_started;
};

// The platform's own finder, detached starter, link resolver and wait for a
// session's mark (up to session_wait).
inline constexpr std::chrono::seconds session_wait{15};
Launcher system_launcher();

// Tries the calls in order and stops at the first that starts: null then, or
// the failure of the last one tried.
Answer start_first(const Launcher& launcher, std::span<const platform::ProgramCall> calls);

}  // namespace zemvo::actions
