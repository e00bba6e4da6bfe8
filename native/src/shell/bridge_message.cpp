#include "shell/bridge_message.hpp"

namespace zemvo::shell {

std::optional<WebCall> read_web_message(std::string_view text) {
    const Json message = Json::parse(with_whole_characters(text), nullptr, false);
    if (!message.is_object()) return std::nullopt;
    const auto id = message.find("id");
    if (id == message.end() || !id->is_number_unsigned()) return std::nullopt;
    const auto value = id->get<std::uint64_t>();
    if (value > kMaxCallId) return std::nullopt;
    // The call's own reader decides what a call is, as for every engine.
    return WebCall{value, read_call_text(text)};
}

std::string web_answer_text(std::uint64_t id, const Answer& answer) {
    const std::string body = answer_text(answer);  // "{...}", never empty
    return "{\"id\":" + std::to_string(id) + "," + body.substr(1);
}

}  // namespace zemvo::shell
