#pragma once
// The one answer every command call gets: a JSON value or an error text.
#include "bridge/json.hpp"

#include <expected>
#include <functional>
#include <string>

namespace zemvo {

using Answer = std::expected<Json, std::string>;

inline Answer fail(std::string text) { return std::unexpected(std::move(text)); }

// Called exactly once per call, from whichever thread finished the command.
using Responder = std::function<void(Answer)>;

}  // namespace zemvo
