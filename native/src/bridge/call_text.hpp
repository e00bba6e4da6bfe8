#pragma once
// The text form of calls and answers between the page and the native side.
// Kept apart from the window code so the rules can be tried without one.
#include "bridge/answer.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zemvo {

struct CallText {
    std::string name;
    Json args;  // an object when the call gave none
};

// JSON text with every lone UTF-16 surrogate escape in its strings (a
// "\ud800" that no low half follows, or a low half alone) written as U+FFFD,
// and ill-formed UTF-8 replaced the same way. JavaScript strings may hold
// such halves and JSON.stringify writes them out; strict JSON readers refuse
// the whole text for one of them.
std::string with_whole_characters(std::string_view json);

// A call {"name": "...", "args": {...}} read from its text; none when it is
// not one.
std::optional<CallText> read_call_text(std::string_view text);

// The answer as the page's bridge reads it: {"ok": VALUE} or {"error": TEXT}.
// Both travel as JSON text, so nothing in an error (a NUL in a name echoed
// back) is cut short.
std::string answer_text(const Answer& answer);

}  // namespace zemvo
