#include "discovery/commands.hpp"

#include "bridge/runtime.hpp"
#include "discovery/host_name.hpp"
#include "discovery/networks.hpp"
#include "discovery/probes.hpp"
#include "discovery/scan.hpp"

#include <asio/this_coro.hpp>

namespace zemvo {

void register_discovery_commands(CommandTable& table) {
    table.add_task("scan_network", {{"adapter", ArgType::optional_string}},
                   [](Args a, Runtime& rt) -> asio::awaitable<Answer> {
                       co_return co_await discovery::scan_network(discovery::on_call_threads(rt.call_threads()),
                                                                  a.text(0));
                   });
    // Reads the system's own tables only: quick enough to answer at once.
    table.add_sync("list_networks", {}, [](const Args&) -> Answer {
        return discovery::networks_json(discovery::current_networks());
    });
    table.add_task("ping_hosts", {{"ips", ArgType::string_array}}, [](Args a, Runtime&) -> asio::awaitable<Answer> {
        auto ex = co_await asio::this_coro::executor;
        co_return co_await discovery::ping_hosts(a.texts(0), ex);
    });
    table.add_task("ping_device", {{"ip", ArgType::string}}, [](Args a, Runtime&) -> asio::awaitable<Answer> {
        co_return co_await discovery::ping_device(a.text(0));
    });
}

}  // namespace zemvo
