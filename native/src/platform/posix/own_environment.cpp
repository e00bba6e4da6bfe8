#include "platform/own_environment.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace zemvo::platform {
namespace {

std::vector<std::string>& own_names() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

void set_own_default(const char* name, const char* value) {
    if (std::getenv(name) != nullptr) return;
    if (::setenv(name, value, 0) == 0) own_names().emplace_back(name);
}

std::vector<std::string> user_environment() {
    const auto& own = own_names();
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        if (std::find(own.begin(), own.end(), name) == own.end()) out.emplace_back(entry);
    }
    return out;
}

}  // namespace zemvo::platform
