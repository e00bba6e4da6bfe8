#include "discovery/recognition/asking.hpp"

#include "discovery/recognition/device_text.hpp"
#include "discovery/recognition/display_name.hpp"
#include "discovery/recognition/dns_message.hpp"
#include "text/utf8.hpp"

#include <asio/experimental/as_tuple.hpp>
#include <asio/co_spawn.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/ip/multicast.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <atomic>
#include <random>

namespace zemvo::discovery {
namespace {

using namespace asio::experimental::awaitable_operators;
using asio::ip::tcp;
using asio::ip::udp;
constexpr auto tuple_awaitable = asio::experimental::as_tuple(asio::use_awaitable);

std::uint16_t fresh_id() {
    static std::atomic<std::uint32_t> counter{std::random_device{}()};
    return static_cast<std::uint16_t>(counter.fetch_add(0x9e37, std::memory_order_relaxed));
}

std::optional<asio::ip::address_v4> v4(const std::string& text) {
    asio::error_code ec;
    const auto a = asio::ip::make_address_v4(text, ec);
    if (ec) return std::nullopt;
    return a;
}

Deadline sooner(Deadline a, std::chrono::steady_clock::duration from_now) {
    return std::min(a, std::chrono::steady_clock::now() + from_now);
}

// One datagram, or nothing once `until` has passed.
asio::awaitable<std::optional<std::size_t>> receive_until(udp::socket& socket, std::vector<std::uint8_t>& buffer,
                                                          udp::endpoint& from, Deadline until) {
    if (std::chrono::steady_clock::now() >= until) co_return std::nullopt;
    asio::steady_timer timer(socket.get_executor(), until);
    auto r = co_await (socket.async_receive_from(asio::buffer(buffer), from, tuple_awaitable) ||
                       timer.async_wait(tuple_awaitable));
    if (r.index() != 0) co_return std::nullopt;
    const auto [ec, n] = std::get<0>(r);
    if (ec) co_return std::nullopt;
    co_return n;
}

asio::awaitable<bool> accepts(tcp::endpoint at, Deadline until) {
    auto ex = co_await asio::this_coro::executor;
    tcp::socket socket(ex);
    asio::steady_timer timer(ex, sooner(until, connect_wait));
    auto r = co_await (socket.async_connect(at, tuple_awaitable) || timer.async_wait(tuple_awaitable));
    asio::error_code ignored;
    socket.close(ignored);
    co_return r.index() == 0 && !std::get<0>(std::get<0>(r));
}

bool same_name(std::string_view a, std::string_view b) { return text::to_lower_ascii(a) == text::to_lower_ascii(b); }

// "_ipp._tcp" of "_ipp._tcp.local": a service type as DNS-SD writes it, or empty.
std::string service_type(std::string_view name) {
    if (name.ends_with('.')) name.remove_suffix(1);
    if (!text::to_lower_ascii(name).ends_with("._tcp.local") && !text::to_lower_ascii(name).ends_with("._udp.local")) {
        return {};
    }
    name.remove_suffix(6);
    if (!name.starts_with('_') || name.size() > 63 + 5) return {};
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return {};
    }
    return text::to_lower_ascii(name);
}

// "ty=LaserJet 400" → "LaserJet 400" for key "ty".
std::optional<std::string> txt_value(const std::vector<std::string>& strings, std::string_view key) {
    for (const auto& s : strings) {
        const auto eq = s.find('=');
        if (eq != std::string::npos && same_name(std::string_view(s).substr(0, eq), key)) return s.substr(eq + 1);
    }
    return std::nullopt;
}

}  // namespace

asio::awaitable<std::vector<std::uint16_t>> open_services(std::string address, std::shared_ptr<Limiter> limiter,
                                                          Deadline deadline, std::span<const std::uint16_t> ports) {
    const auto ip = v4(address);
    if (!ip) co_return std::vector<std::uint16_t>{};
    auto ex = co_await asio::this_coro::executor;
    std::vector<asio::awaitable<bool>> checks;
    for (const std::uint16_t port : ports) {
        checks.push_back([](std::shared_ptr<Limiter> lim, tcp::endpoint at, Deadline until) -> asio::awaitable<bool> {
            auto permit = co_await lim->acquire();
            if (std::chrono::steady_clock::now() >= until) co_return false;
            co_return co_await accepts(at, until);
        }(limiter, tcp::endpoint(*ip, port), deadline));
    }
    const auto results = co_await fan_out(ex, std::move(checks));
    std::vector<std::uint16_t> open;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (results[i].value_or(false)) open.push_back(ports[i]);
    }
    std::sort(open.begin(), open.end());
    co_return open;
}

asio::awaitable<MdnsFacts> ask_mdns(std::string address, std::string local_ip, Deadline deadline, std::uint16_t port) {
    MdnsFacts facts;
    const auto ip = v4(address);
    const std::string reverse = reverse_ptr_name(address);
    if (!ip || reverse.empty()) co_return facts;
    auto ex = co_await asio::this_coro::executor;
    udp::socket socket(ex);
    asio::error_code ec;
    socket.open(udp::v4(), ec);
    if (!ec) socket.bind(udp::endpoint(udp::v4(), 0), ec);
    if (ec) co_return facts;

    constexpr std::string_view enumerate = "_services._dns-sd._udp.local";
    const std::uint16_t id = fresh_id();
    const DnsQuestion first[] = {{reverse, dns_type_ptr}, {std::string(enumerate), dns_type_ptr}};
    socket.send_to(asio::buffer(dns_query(id, first)), udp::endpoint(*ip, port), 0, ec);
    if (const auto local = v4(local_ip)) {
        socket.set_option(asio::ip::multicast::outbound_interface(*local), ec);
        const DnsQuestion only_reverse[] = {{reverse, dns_type_ptr}};
        socket.send_to(asio::buffer(dns_query(id, only_reverse)),
                       udp::endpoint(asio::ip::make_address_v4(std::string(mdns_group)), mdns_port), 0, ec);
    }

    std::vector<std::string> instances;  // service instance names, as sent
    bool asked_types = false, asked_text = false, have_text = false;
    std::vector<std::uint8_t> buffer(9000);
    // Ends once the device has been quiet for quiet_wait since its last answer.
    Deadline quiet_until = sooner(deadline, quiet_wait);
    while (true) {
        udp::endpoint from;
        const auto n = co_await receive_until(socket, buffer, from, quiet_until);
        if (!n) break;
        if (from.address() != asio::ip::address(*ip)) continue;
        const auto message = read_dns_message(std::span(buffer.data(), *n));
        if (!message || !message->response || message->id != id) continue;
        quiet_until = sooner(deadline, quiet_wait);
        for (const auto& r : message->records) {
            if (r.type == dns_type_ptr && same_name(r.name, reverse) && facts.host_name.empty()) {
                facts.host_name = mdns_host_name(r.target);
            } else if (r.type == dns_type_ptr && same_name(r.name, enumerate)) {
                const std::string type = service_type(r.target);
                if (!type.empty() && facts.service_types.size() < 16 &&
                    std::find(facts.service_types.begin(), facts.service_types.end(), type) ==
                        facts.service_types.end()) {
                    facts.service_types.push_back(type);
                }
            } else if (r.type == dns_type_ptr && !service_type(r.name).empty()) {
                const std::string type = service_type(r.name);
                if (std::find(facts.service_types.begin(), facts.service_types.end(), type) !=
                        facts.service_types.end() &&
                    instances.size() < 8 && std::find(instances.begin(), instances.end(), r.target) == instances.end()) {
                    instances.push_back(r.target);
                    if (facts.instance_name.empty()) facts.instance_name = instance_label(r.target, r.name);
                }
            } else if (r.type == dns_type_txt &&
                       std::any_of(instances.begin(), instances.end(), [&](auto& i) { return same_name(i, r.name); })) {
                have_text = true;
                if (facts.model.empty()) {
                    const auto model = txt_value(r.text, "ty");
                    const auto product = txt_value(r.text, "product");
                    std::string value = model ? *model : product.value_or("");
                    // product is written "(Model Name)".
                    if (!model && value.size() >= 2 && value.front() == '(' && value.back() == ')') {
                        value = value.substr(1, value.size() - 2);
                    }
                    facts.model = clean_device_text(value);
                }
            }
        }
        if (!asked_types && !facts.service_types.empty()) {
            asked_types = true;
            std::vector<DnsQuestion> questions;
            for (const auto& t : facts.service_types) questions.push_back({t + ".local", dns_type_ptr});
            socket.send_to(asio::buffer(dns_query(id, questions)), udp::endpoint(*ip, port), 0, ec);
            continue;
        }
        if (asked_types && !asked_text && !instances.empty() && !have_text) {
            asked_text = true;
            std::vector<DnsQuestion> questions;
            for (const auto& i : instances) questions.push_back({i, dns_type_txt});
            socket.send_to(asio::buffer(dns_query(id, questions)), udp::endpoint(*ip, port), 0, ec);
            continue;
        }
        const bool types_done = facts.service_types.empty() || (asked_types && (have_text || asked_text));
        if (!facts.host_name.empty() && types_done && (instances.empty() || have_text)) break;
    }
    co_return facts;
}

asio::awaitable<std::optional<NetbiosStatus>> ask_netbios(std::string address, Deadline deadline, std::uint16_t port) {
    const auto ip = v4(address);
    if (!ip) co_return std::nullopt;
    auto ex = co_await asio::this_coro::executor;
    udp::socket socket(ex);
    asio::error_code ec;
    socket.open(udp::v4(), ec);
    if (!ec) socket.bind(udp::endpoint(udp::v4(), 0), ec);
    if (ec) co_return std::nullopt;
    const std::uint16_t id = fresh_id();
    socket.send_to(asio::buffer(netbios_status_query(id)), udp::endpoint(*ip, port), 0, ec);
    if (ec) co_return std::nullopt;
    std::vector<std::uint8_t> buffer(2048);
    const Deadline until = sooner(deadline, quiet_wait);
    while (true) {
        udp::endpoint from;
        const auto n = co_await receive_until(socket, buffer, from, until);
        if (!n) co_return std::nullopt;
        if (from.address() != asio::ip::address(*ip)) continue;
        if (auto status = read_netbios_status(std::span(buffer.data(), *n), id)) co_return status;
    }
}

asio::awaitable<std::optional<DeviceDescription>> fetch_description(std::string address, std::uint16_t port,
                                                                    std::string path, Deadline deadline) {
    const auto ip = v4(address);
    if (!ip) co_return std::nullopt;
    auto ex = co_await asio::this_coro::executor;
    tcp::socket socket(ex);
    asio::steady_timer timer(ex, deadline);
    // The whole exchange races the deadline: a peer that accepts and never
    // answers is cut there, its socket closed with this task.
    auto exchange = [&]() -> asio::awaitable<std::optional<std::string>> {
        auto [ec] = co_await socket.async_connect(tcp::endpoint(*ip, port), tuple_awaitable);
        if (ec) co_return std::nullopt;
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + address + ":" + std::to_string(port) +
                                    "\r\nConnection: close\r\nAccept: text/xml\r\n\r\n";
        auto [wec, written] = co_await asio::async_write(socket, asio::buffer(request), tuple_awaitable);
        if (wec) co_return std::nullopt;
        constexpr std::size_t header_room = 8 * 1024;
        std::string answer;
        std::vector<char> chunk(8192);
        while (true) {
            auto [rec, n] = co_await socket.async_read_some(asio::buffer(chunk), tuple_awaitable);
            answer.append(chunk.data(), n);
            if (answer.size() > description_limit + header_room) co_return std::nullopt;
            if (rec == asio::error::eof) break;
            if (rec) co_return std::nullopt;
        }
        co_return answer;
    };
    auto r = co_await (exchange() || timer.async_wait(tuple_awaitable));
    asio::error_code ignored;
    socket.close(ignored);
    if (r.index() != 0 || !std::get<0>(r)) co_return std::nullopt;
    const std::string& answer = *std::get<0>(r);
    const auto status_end = answer.find("\r\n");
    if (status_end == std::string::npos) co_return std::nullopt;
    const auto status = text::split_tokens(std::string_view(answer).substr(0, status_end));
    if (status.size() < 2 || !status[0].starts_with("HTTP/1.") || status[1] != "200") co_return std::nullopt;
    const auto body = answer.find("\r\n\r\n");
    if (body == std::string::npos) co_return std::nullopt;
    const std::string_view xml = std::string_view(answer).substr(body + 4);
    if (xml.size() > description_limit) co_return std::nullopt;
    co_return read_description(xml);
}

asio::awaitable<std::map<std::string, DeviceDescription>> search_upnp(
    std::string local_ip, std::string prefix, Deadline deadline, std::string target, std::uint16_t port,
    std::shared_ptr<std::atomic<bool>> listening, std::chrono::steady_clock::duration fetch_window) {
    std::map<std::string, DeviceDescription> none;
    const auto to = v4(target);
    if (!to) co_return none;
    auto ex = co_await asio::this_coro::executor;
    udp::socket socket(ex);
    asio::error_code ec;
    socket.open(udp::v4(), ec);
    if (!ec) socket.bind(udp::endpoint(udp::v4(), 0), ec);
    if (ec) co_return none;
    if (const auto local = v4(local_ip); local && to->is_multicast()) {
        socket.set_option(asio::ip::multicast::outbound_interface(*local), ec);
    }
    const std::string search = ssdp_search();
    socket.send_to(asio::buffer(search), udp::endpoint(*to, port), 0, ec);
    if (ec) co_return none;

    constexpr std::size_t most_answers = 64;
    std::vector<std::string> asked;
    std::vector<std::uint8_t> buffer(4096);
    const Deadline listen_until = sooner(deadline, ssdp_wait);
    auto still_listening = [&] {
        const auto now = std::chrono::steady_clock::now();
        return now < deadline && (listening ? listening->load() : now < listen_until);
    };
    // Fetches start as answers come in and run beside the listening.
    struct Fetched {
        std::string address;
        std::optional<DeviceDescription> description;
    };
    // Reserved whole, so a fetch writing its own slot never meets a move.
    auto results = std::make_shared<std::vector<Fetched>>();
    results->reserve(most_answers);
    auto pending = std::make_shared<std::atomic<int>>(0);
    auto done = std::make_shared<Signal>(ex, 1);
    while (asked.size() < most_answers) {
        udp::endpoint from;
        // In short slices, so that the end of the rest of the scan is seen
        // at once: the scan's answer waits on it.
        const auto n = co_await receive_until(socket, buffer, from, sooner(deadline, std::chrono::milliseconds(20)));
        if (!n) {
            if (still_listening()) continue;
            break;
        }
        if (!from.address().is_v4()) continue;
        const std::string sender = from.address().to_v4().to_string();
        if (!sender.starts_with(prefix) || std::find(asked.begin(), asked.end(), sender) != asked.end()) continue;
        const auto answer =
            read_ssdp_answer(std::string_view(reinterpret_cast<const char*>(buffer.data()), *n));
        if (!answer) continue;
        const auto where = description_address(answer->location, sender);
        if (!where) continue;
        asked.push_back(sender);
        results->push_back({sender, std::nullopt});
        const std::size_t slot = results->size() - 1;
        pending->fetch_add(1);
        asio::co_spawn(ex, fetch_description(where->host, where->port, where->path,
                                             std::min(deadline, std::chrono::steady_clock::now() + fetch_window)),
                       [results, pending, done, slot](std::exception_ptr e, std::optional<DeviceDescription> d) {
                           if (!e) (*results)[slot].description = std::move(d);
                           if (pending->fetch_sub(1) == 1) done->try_send(asio::error_code{}, 0);
                       });
    }
    // Each fetch ends by the deadline; a signal left from an earlier moment
    // when none was pending is passed over.
    while (pending->load() > 0) co_await done->async_receive(asio::use_awaitable);
    std::map<std::string, DeviceDescription> found;
    for (auto& f : *results) {
        if (f.description) found.emplace(f.address, std::move(*f.description));
    }
    co_return found;
}

}  // namespace zemvo::discovery
