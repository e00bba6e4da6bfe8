#include "discovery/recognition/recognizer.hpp"

#include <asio/co_spawn.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <atomic>

namespace zemvo::discovery {
namespace {

// Each part is awaited into a Recognition of its own: GCC 12 destroys a
// co_await's result twice when it sits inside a braced initialiser.
asio::awaitable<Recognition> ask_mdns_part(std::string address, std::string local_ip, Deadline until) {
    Recognition r;
    r.mdns = co_await ask_mdns(address, local_ip, until);
    co_return r;
}

asio::awaitable<Recognition> ask_netbios_part(std::string address, Deadline until) {
    Recognition r;
    r.netbios = co_await ask_netbios(address, until);
    co_return r;
}

// The web page is asked for once its port is known to be open.
asio::awaitable<Recognition> ask_ports_and_page(std::string address, std::shared_ptr<Limiter> limiter,
                                                Deadline until) {
    Recognition r;
    r.services = co_await open_services(address, limiter, until);
    for (const std::uint16_t port : web_ports) {
        if (std::find(r.services.begin(), r.services.end(), port) == r.services.end()) continue;
        r.web = co_await fetch_web_page(address, port, until);
        if (r.web) break;
    }
    co_return r;
}

asio::awaitable<Recognition> ask_all(asio::any_io_executor ex, std::string address, std::string local_ip,
                                     std::shared_ptr<Limiter> limiter, Deadline until) {
    std::vector<asio::awaitable<Recognition>> asks;
    asks.push_back(ask_mdns_part(address, local_ip, until));
    asks.push_back(ask_netbios_part(address, until));
    asks.push_back(ask_ports_and_page(address, std::move(limiter), until));
    auto parts = co_await fan_out(ex, std::move(asks));
    Recognition all;
    if (parts[0]) all.mdns = std::move(parts[0]->mdns);
    if (parts[1]) all.netbios = std::move(parts[1]->netbios);
    if (parts[2]) {
        all.services = std::move(parts[2]->services);
        all.web = std::move(parts[2]->web);
    }
    co_return all;
}

}  // namespace

struct Recognizer::Slot {
    explicit Slot(asio::any_io_executor ex) : name(ex, 1), answer(std::move(ex), 1) {}
    asio::experimental::concurrent_channel<void(asio::error_code, std::string)> name;
    asio::experimental::concurrent_channel<void(asio::error_code, Recognition)> answer;
};

struct Recognizer::Search {
    explicit Search(asio::any_io_executor ex) : done(std::move(ex), 1) {}
    std::once_flag started;
    // Set while the scan is still sweeping: late SSDP answers are still read.
    std::shared_ptr<std::atomic<bool>> listening = std::make_shared<std::atomic<bool>>(true);
    Signal done;
    std::mutex mutex;
    bool finished = false;
    std::map<std::string, DeviceDescription> found;
};

Recognizer::Recognizer(asio::any_io_executor ex, BlockingStarter start_blocking, std::string local_ip,
                       ScanArea area, std::chrono::steady_clock::duration window, NameResolver resolve)
    : ex_(ex), start_blocking_(std::move(start_blocking)), resolve_(std::move(resolve)), local_ip_(std::move(local_ip)), area_(area), window_(window),
      limiter_(std::make_shared<Limiter>(connects_in_flight)), search_(std::make_shared<Search>(ex)) {}

void Recognizer::start_search() {
    std::call_once(search_->started, [this] {
        auto search = search_;
        // The sweep itself is bounded (24 s at the very most); so is this.
        const Deadline hard_end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        asio::co_spawn(ex_,
                       search_upnp(local_ip_, area_, hard_end, std::string(ssdp_group), ssdp_port, search->listening,
                                   window_),
                       [search](std::exception_ptr e, std::map<std::string, DeviceDescription> found) {
                           {
                               const std::scoped_lock lock(search->mutex);
                               if (!e) search->found = std::move(found);
                               search->finished = true;
                           }
                           search->done.try_send(asio::error_code{}, 0);
                       });
    });
}

std::shared_ptr<Recognizer::Slot> Recognizer::slot_for(const std::string& address) {
    std::shared_ptr<Slot> slot;
    {
        const std::scoped_lock lock(mutex_);
        auto& entry = started_[address];
        if (entry) return entry;
        entry = slot = std::make_shared<Slot>(ex_);
    }
    const Deadline deadline = std::chrono::steady_clock::now() + window_;
    // The questions own only their slot: a scan that has answered leaves them
    // to end by their deadline.
    asio::co_spawn(ex_, lookup_host_name(address, start_blocking_, resolve_),
                   [slot](std::exception_ptr e, std::string name) {
                       slot->name.try_send(asio::error_code{}, e ? std::string() : std::move(name));
                   });
    asio::co_spawn(ex_, ask_all(ex_, address, local_ip_, limiter_, deadline),
                   [slot](std::exception_ptr e, Recognition r) {
                       slot->answer.try_send(asio::error_code{}, e ? Recognition{} : std::move(r));
                   });
    return slot;
}

void Recognizer::start(const std::string& address) { slot_for(address); }

asio::awaitable<Recognition> Recognizer::collect(const std::string& address) {
    auto slot = slot_for(address);
    std::string name = co_await slot->name.async_receive(asio::use_awaitable);
    Recognition r = co_await slot->answer.async_receive(asio::use_awaitable);
    r.reverse_name = std::move(name);
    co_return r;
}

asio::awaitable<std::optional<DeviceDescription>> Recognizer::description(const std::string& address) {
    start_search();
    search_->listening->store(false);
    bool finished;
    {
        const std::scoped_lock lock(search_->mutex);
        finished = search_->finished;
    }
    if (!finished) {
        co_await search_->done.async_receive(asio::use_awaitable);
        // Put the signal back for the next device's wait.
        search_->done.try_send(asio::error_code{}, 0);
    }
    const std::scoped_lock lock(search_->mutex);
    const auto it = search_->found.find(address);
    co_return it == search_->found.end() ? std::nullopt : std::optional<DeviceDescription>(it->second);
}

}  // namespace zemvo::discovery
