#pragma once
// Variables this program sets for itself (how its own window draws), kept
// apart from the user's: the programs started for the user (a terminal, a
// browser) get the environment the user gave this program, not its tuning.
#include <string>
#include <vector>

namespace zemvo::platform {

// Sets name=value for this process and the web engine's processes, unless the
// user has set the variable already: theirs wins. Call before any thread starts
// (the environment is not safe to change while others read it).
void set_own_default(const char* name, const char* value);

// This process's environment ("NAME=value" entries) without the variables
// set_own_default added.
std::vector<std::string> user_environment();

}  // namespace zemvo::platform
