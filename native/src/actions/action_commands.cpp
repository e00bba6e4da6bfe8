#include "actions/action_commands.hpp"

#include "actions/browser_launcher.hpp"
#include "actions/map_file.hpp"
#include "actions/picture_file.hpp"
#include "actions/terminal_launcher.hpp"
#include "actions/text_file.hpp"
#include "actions/write_order.hpp"
#include "bridge/runtime.hpp"
#include "platform/documents.hpp"
#include "platform/ipv4_interfaces.hpp"

#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <functional>
#include <memory>
#include <string>

namespace zemvo {
namespace {

// A plain function rather than a capturing lambda: the coroutine's frame then
// owns its own copies of what it writes.
asio::awaitable<Answer> write_in_order(std::shared_ptr<actions::WriteOrder> order, std::string file,
                                       actions::WriteOrder::Ticket ticket, Runtime& rt, std::function<Answer()> write) {
    co_await asio::post(rt.blocking_executor(), asio::use_awaitable);
    co_return order->write(file, ticket, write);
}

}  // namespace

void register_action_commands(CommandTable& table, actions::Launcher launcher, actions::WakeSender wake) {
    // Waiting for a terminal's session to start can take seconds (up to the
    // whole wait when a terminal never runs it), so it waits on the pool meant
    // for blocking calls, never on the thread that delivers the page's calls:
    // that is the window's own.
    table.add_task("open_terminal", {{"kind", ArgType::string}, {"ip", ArgType::string}, {"user", ArgType::string}},
                   [launcher](Args a, Runtime& rt) -> asio::awaitable<Answer> {
                       co_await asio::post(rt.blocking_executor(), asio::use_awaitable);
                       co_return actions::open_terminal(launcher, a.text(0), a.text(1), a.text(2));
                   });
    table.add_sync("open_browser", {{"ip", ArgType::string}, {"browser", ArgType::string}, {"https", ArgType::boolean}},
                   [launcher](const Args& a) { return actions::open_browser(launcher, a.text(0), a.text(1), a.flag(2)); });
    // Listing the interfaces and handing a few datagrams to the system takes
    // well under a millisecond and waits for no answer, so it runs inline.
    table.add_sync("wake_device", {{"mac", ArgType::string}}, [wake](const Args& a) {
        return actions::wake_device(a.text(0), wake, platform::ipv4_interfaces());
    });
    // Export syncs the file and its folder to disk and looks through the
    // Documents folder for abandoned temporaries: on a slow or network disk
    // that is long enough to freeze the window, so it waits on the blocking
    // pool as well, and so does a text export (a year's log is megabytes). A picture of a large map is some megabytes to decode and
    // write: it is kept off the window's thread too. Each takes its place in
    // its file's line as the call arrives, so that the newest export is the
    // one left on disk.
    auto order = std::make_shared<actions::WriteOrder>();
    table.add_task("export_json", {{"json", ArgType::string}}, [order](Args a, Runtime& rt) {
        const std::string file = actions::map_file_name;
        return write_in_order(order, file, order->take(file), rt, [a = std::move(a)] {
            return actions::export_map(platform::documents_folder(), a.text(0));
        });
    });
    table.add_task("export_image", {{"format", ArgType::string}, {"data", ArgType::string}},
                   [order](Args a, Runtime& rt) {
                       // One line per format, as each format is a file of its own.
                       const std::string file = "picture." + a.text(0);
                       return write_in_order(order, file, order->take(file), rt, [a = std::move(a)] {
                           return actions::export_picture(platform::documents_folder(), a.text(0), a.text(1));
                       });
                   });
    // A list as CSV, under the name the page gives it; each name has its line.
    table.add_task("export_text", {{"name", ArgType::string}, {"text", ArgType::string}}, [order](Args a, Runtime& rt) {
        const std::string file = "text:" + a.text(0);
        return write_in_order(order, file, order->take(file), rt, [a = std::move(a)] {
            return actions::export_text(platform::documents_folder(), a.text(0), a.text(1));
        });
    });
    table.add_sync("import_json", {},
                   [](const Args&) { return actions::import_map(platform::documents_folder()); });
}

}  // namespace zemvo
