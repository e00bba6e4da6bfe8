#include "update/update_commands.hpp"

#include "actions/browser_launcher.hpp"
#include "bridge/blocking.hpp"
#include "update/update_check.hpp"

namespace zemvo::update {
namespace {

// A plain function rather than a capturing lambda: the coroutine's frame then
// owns its own copy of the server.
asio::awaitable<Answer> check_update(VendorServer server, Runtime& runtime) {
    // The requests run one after another on one blocking thread; a call that
    // ends abnormally there reads as "nothing found". (The awaitable is made in
    // its own statement: GCC 12 destroys a temporary twice when it sits in the
    // same full expression as co_await.)
    auto lookup = on_blocking_pool(runtime, [server] { return latest_version(server); });
    const auto found = co_await std::move(lookup);
    co_return update_result(found.value_or(std::nullopt), server.url(download_page_path));
}

}  // namespace

void register_update_commands(CommandTable& table, VendorServer server) {
    table.add_sync("open_download_page", {}, [url = server.url(download_page_path)](const Args&) -> Answer {
        return actions::open_in_default_browser(url);
    });

    table.add_task("check_update", {},
                   [server](Args, Runtime& runtime) { return check_update(server, runtime); });
}

}  // namespace zemvo::update
