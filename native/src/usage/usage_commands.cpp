#include "usage/usage_commands.hpp"

#include "bridge/blocking.hpp"
#include "program/version.hpp"
#include "usage/usage_report.hpp"

namespace zemvo::usage {
namespace {

asio::awaitable<Answer> send_ping(VendorServer server, Args args, Runtime& runtime) {
    // A report that ends abnormally on the blocking thread counts as not
    // delivered. (The awaitable is made in its own statement: GCC 12 destroys a
    // temporary twice when it sits in the same full expression as co_await.)
    auto report = on_blocking_pool(runtime, [server, args] {
        return send_usage_report(server, args.text(0), args.text(1), args.text(2), program_version);
    });
    const auto delivered = co_await std::move(report);
    co_return Json(delivered.value_or(false));
}

}  // namespace

void register_usage_commands(CommandTable& table, VendorServer server) {
    table.add_task("send_ping",
                   {{"installId", ArgType::string}, {"locale", ArgType::string}, {"state", ArgType::string}},
                   [server](Args args, Runtime& runtime) { return send_ping(server, std::move(args), runtime); });
}

}  // namespace zemvo::usage
