#include "discovery/name_book.hpp"

#include <asio/co_spawn.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/use_awaitable.hpp>

namespace zemvo::discovery {

struct NameBook::Slot {
    explicit Slot(asio::any_io_executor ex) : name(std::move(ex), 1) {}
    asio::experimental::concurrent_channel<void(asio::error_code, std::string)> name;
};

NameBook::NameBook(asio::any_io_executor ex, BlockingStarter start, NameResolver resolve)
    : ex_(std::move(ex)), start_(std::move(start)), resolve_(std::move(resolve)) {}

NameBook::NameBook(asio::any_io_executor ex, asio::any_io_executor blocking, NameResolver resolve)
    : NameBook(std::move(ex), on_pool(std::move(blocking)), std::move(resolve)) {}

std::shared_ptr<NameBook::Slot> NameBook::slot_for(const std::string& address) {
    std::shared_ptr<Slot> slot;
    {
        const std::scoped_lock lock(mutex_);
        auto& entry = started_[address];
        if (entry) return entry;
        entry = slot = std::make_shared<Slot>(ex_);
    }
    // The lookup owns only its slot: a scan that has answered leaves it to
    // finish (or be cut) on its own.
    asio::co_spawn(ex_, lookup_host_name(address, start_, resolve_), [slot](std::exception_ptr e, std::string name) {
        slot->name.try_send(asio::error_code{}, e ? std::string() : std::move(name));
    });
    return slot;
}

void NameBook::start(const std::string& address) { slot_for(address); }

asio::awaitable<std::string> NameBook::collect(const std::string& address) {
    auto slot = slot_for(address);
    co_return co_await slot->name.async_receive(asio::use_awaitable);
}

}  // namespace zemvo::discovery
