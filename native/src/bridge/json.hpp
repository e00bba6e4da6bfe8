#pragma once
// One JSON type for the whole native side. Ordered, because the page and the
// map file see members in the order the answers build them.
#include <nlohmann/json.hpp>

#include <string>

namespace zemvo {

using Json = nlohmann::ordered_json;

// Compact JSON text. Text that is not valid UTF-8 (it can come from a console
// tool or a server) is carried with U+FFFD in place of the bad bytes rather
// than failing the whole answer.
inline std::string to_json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zemvo
