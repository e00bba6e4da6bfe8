#include "actions/launcher.hpp"

namespace zemvo::actions {

Launcher system_launcher() {
    return {
        [](std::string_view program) { return platform::find_program(program); },
        [](const std::string& path, const std::vector<std::string>& args) {
            return platform::start_detached(path, args);
        },
        [](const std::string& path) { return platform::real_program(path); },
        [](const platform::SessionMark& mark) { return mark.wait(session_wait); },
    };
}

Answer start_first(const Launcher& launcher, std::span<const platform::ProgramCall> calls) {
    std::string failure = "nothing to start";
    for (const auto& call : calls) {
        const auto path = launcher.find(call.program);
        if (!path) {
            failure = path.error();
            continue;
        }
        const auto started = launcher.start(*path, call.args);
        if (started) return Json(nullptr);
        failure = started.error();
    }
    return fail(failure);
}

}  // namespace zemvo::actions
