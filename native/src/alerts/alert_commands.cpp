#include "alerts/alert_commands.hpp"

#include "alerts/alert_address.hpp"
#include "alerts/alert_message.hpp"
#include "bridge/blocking.hpp"
#include "platform/network.hpp"

#include <algorithm>

namespace zemvo::alerts {
namespace {

constexpr long alert_timeout_ms = 10'000;

// Blocking: the request to make, or the user's text when none may be made.
// Plain http goes only to a name whose every address is on this network, and
// then only to the address checked, so that a second lookup cannot send the
// alert elsewhere.
std::expected<platform::HttpMessage, std::string> message_for(const std::string& url, const std::string& ca_bundle) {
    const auto parts = url_parts(url);
    if (!parts || (parts->scheme != "https" && parts->scheme != "http")) return std::unexpected(std::string(not_an_address));
    platform::HttpMessage message{.url = url, .timeout_ms = alert_timeout_ms};
    if (parts->scheme == "https") {
        message.ca_bundle = ca_bundle;
        return message;
    }
    // http: as curl and WinHTTP read it, in lower case.
    message.url = "http" + url.substr(4);
    const auto addresses = platform::resolve_host(parts->host);
    const auto interfaces = platform::ipv4_interfaces();
    const bool local = !addresses.empty() && std::ranges::all_of(addresses, [&](const std::string& a) {
        return is_local_address(a, interfaces);
    });
    if (!local) return std::unexpected(std::string(plain_http_refused));
    message.connect_to = addresses.front();
    return message;
}

std::optional<std::string> send(const Args& args, const std::string& ca_bundle) {
    const auto kind = alert_kind(args.text(0));
    if (!kind) return std::string(alert_failure_start) + "the kind must be ntfy or webhook";
    auto content = alert_content(*kind, args.text(2), args.text(3), args.text(4));
    if (!content) return content.error();
    auto message = message_for(args.text(1), ca_bundle);
    if (!message) return message.error();
    message->headers = std::move(content->headers);
    message->body = std::move(content->body);
    return alert_failure(platform::post_message(*message));
}

asio::awaitable<Answer> post_alert(Args args, std::string ca_bundle, Runtime& runtime) {
    // (The awaitable is made in its own statement: GCC 12 destroys a temporary
    // twice when it sits in the same full expression as co_await.)
    auto sending = on_blocking_pool(runtime, [args, ca_bundle] { return send(args, ca_bundle); });
    const auto failure = co_await std::move(sending);
    if (!failure) co_return fail(std::string(alert_failure_start) + "the request failed");
    if (*failure) co_return fail(**failure);
    co_return Json(true);
}

}  // namespace

void register_alert_commands(CommandTable& table, std::string ca_bundle) {
    table.add_task("post_alert",
                   {{"kind", ArgType::string},
                    {"url", ArgType::string},
                    {"title", ArgType::string},
                    {"body", ArgType::string},
                    {"json", ArgType::string}},
                   [ca_bundle = std::move(ca_bundle)](Args args, Runtime& runtime) {
                       return post_alert(std::move(args), ca_bundle, runtime);
                   });
}

}  // namespace zemvo::alerts
