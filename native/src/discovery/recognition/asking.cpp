#include "discovery/recognition/asking.hpp"

#include "discovery/device_name.hpp"
#include "discovery/recognition/description_queue.hpp"
#include "discovery/recognition/device_text.hpp"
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
#include <mutex>
#include <random>

namespace zemvo::discovery {
namespace {

using namespace asio::experimental::awaitable_operators;
using asio::ip::tcp;
using asio::ip::udp;
constexpr auto tuple_awaitable = asio::experimental::as_tuple(asio::use_awaitable);

// A fresh id per question from the system's own random source (getrandom,
// or rand_s on Windows): an id no other device can foresee is half of what
// keeps a forged answer out; a socket of our own the other half.
std::uint16_t fresh_id() {
    std::random_device source;
    return static_cast<std::uint16_t>(source());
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

bool is_type_label(std::string_view label) {
    if (label.size() < 2 || label.size() > 16 || label.front() != '_') return false;
    return std::all_of(label.begin() + 1, label.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// "_ipp._tcp" for the name _ipp._tcp.local: a service type as DNS-SD writes
// it, or empty.
std::string service_type(const DnsName& name) {
    if (name.size() != 3 || !is_type_label(name[0]) || !same_name(name[2], "local")) return {};
    const std::string protocol = text::to_lower_ascii(name[1]);
    if (protocol != "_tcp" && protocol != "_udp") return {};
    return text::to_lower_ascii(name[0]) + "." + protocol;
}

// An instance of `type`: one label of its own (any bytes, dots included)
// before the type's name.
bool instance_of(const DnsName& instance, const DnsName& type) {
    return instance.size() == type.size() + 1 && !instance[0].empty() &&
           same_dns_name(DnsName(instance.begin() + 1, instance.end()), type);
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

namespace {

// The reverse question once more, to the mDNS group, from a socket and with
// an id of its own: every device on the link sees this copy, so nothing it
// tells may help an answer to the direct questions pass. An answer counts
// only when it comes from the asked address and, as a one-shot answer must,
// repeats the id and the one question; only its reverse name is read.
asio::awaitable<std::string> ask_group(asio::ip::address_v4 ip, asio::ip::address_v4 local, DnsName reverse,
                                       Deadline deadline) {
    auto ex = co_await asio::this_coro::executor;
    udp::socket socket(ex);
    asio::error_code ec;
    socket.open(udp::v4(), ec);
    if (!ec) socket.bind(udp::endpoint(udp::v4(), 0), ec);
    if (!ec) socket.set_option(asio::ip::multicast::outbound_interface(local), ec);
    if (ec) co_return std::string();
    const std::uint16_t id = fresh_id();
    const DnsQuestion question{reverse, dns_type_ptr};
    socket.send_to(asio::buffer(dns_query(id, std::span(&question, 1))),
                   udp::endpoint(asio::ip::make_address_v4(std::string(mdns_group)), mdns_port), 0, ec);
    if (ec) co_return std::string();
    std::vector<std::uint8_t> buffer(9000);
    const Deadline until = sooner(deadline, quiet_wait);
    while (true) {
        udp::endpoint from;
        const auto n = co_await receive_until(socket, buffer, from, until);
        if (!n) co_return std::string();
        if (from.address() != asio::ip::address(ip)) continue;
        const auto message = read_dns_message(std::span(buffer.data(), *n));
        if (!message || !message->response || message->id != id || message->questions.size() != 1 ||
            message->questions[0].type != dns_type_ptr || !same_dns_name(message->questions[0].name, reverse)) {
            continue;
        }
        for (const auto& r : message->records) {
            if (r.type == dns_type_ptr && same_dns_name(r.name, reverse)) co_return mdns_host_name(dotted(r.target));
        }
    }
}

// The questions straight to the device: its reverse name, its services, and
// their TXT. Answers count only from the asked address with the id asked.
asio::awaitable<MdnsFacts> ask_direct(asio::ip::address_v4 ip, DnsName reverse, Deadline deadline,
                                      std::uint16_t port) {
    MdnsFacts facts;
    auto ex = co_await asio::this_coro::executor;
    udp::socket socket(ex);
    asio::error_code ec;
    socket.open(udp::v4(), ec);
    if (!ec) socket.bind(udp::endpoint(udp::v4(), 0), ec);
    if (ec) co_return facts;

    const DnsName enumerate = dns_name("_services._dns-sd._udp.local");
    const std::uint16_t id = fresh_id();
    const DnsQuestion first[] = {{reverse, dns_type_ptr}, {enumerate, dns_type_ptr}};
    socket.send_to(asio::buffer(dns_query(id, first)), udp::endpoint(ip, port), 0, ec);

    std::vector<DnsName> types;      // as asked about: _ipp._tcp.local
    std::vector<DnsName> instances;  // service instance names, label by label as sent
    bool asked_types = false, asked_text = false, have_text = false;
    std::vector<std::uint8_t> buffer(9000);
    // Ends once the device has been quiet for quiet_wait since its last answer.
    Deadline quiet_until = sooner(deadline, quiet_wait);
    auto asked_type = [&](const DnsName& name) {
        return std::any_of(types.begin(), types.end(), [&](const DnsName& t) { return same_dns_name(t, name); });
    };
    while (true) {
        udp::endpoint from;
        const auto n = co_await receive_until(socket, buffer, from, quiet_until);
        if (!n) break;
        if (from.address() != asio::ip::address(ip)) continue;
        const auto message = read_dns_message(std::span(buffer.data(), *n));
        if (!message || !message->response || message->id != id) continue;
        quiet_until = sooner(deadline, quiet_wait);
        for (const auto& r : message->records) {
            if (r.type == dns_type_ptr && same_dns_name(r.name, reverse) && facts.host_name.empty()) {
                facts.host_name = mdns_host_name(dotted(r.target));
            } else if (r.type == dns_type_ptr && same_dns_name(r.name, enumerate)) {
                const std::string type = service_type(r.target);
                if (!type.empty() && facts.service_types.size() < 16 &&
                    std::find(facts.service_types.begin(), facts.service_types.end(), type) ==
                        facts.service_types.end()) {
                    facts.service_types.push_back(type);
                    types.push_back(r.target);
                }
            } else if (r.type == dns_type_ptr && asked_type(r.name)) {
                if (instance_of(r.target, r.name) && instances.size() < 8 &&
                    std::none_of(instances.begin(), instances.end(),
                                 [&](const DnsName& i) { return same_dns_name(i, r.target); })) {
                    instances.push_back(r.target);
                    if (facts.instance_name.empty()) facts.instance_name = clean_device_name(r.target.front());
                }
            } else if (r.type == dns_type_txt && std::any_of(instances.begin(), instances.end(), [&](auto& i) {
                           return same_dns_name(i, r.name);
                       })) {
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
        if (!asked_types && !types.empty()) {
            asked_types = true;
            std::vector<DnsQuestion> questions;
            for (const auto& t : types) questions.push_back({t, dns_type_ptr});
            socket.send_to(asio::buffer(dns_query(id, questions)), udp::endpoint(ip, port), 0, ec);
            continue;
        }
        if (asked_types && !asked_text && !instances.empty() && !have_text) {
            asked_text = true;
            std::vector<DnsQuestion> questions;
            for (const auto& i : instances) questions.push_back({i, dns_type_txt});
            socket.send_to(asio::buffer(dns_query(id, questions)), udp::endpoint(ip, port), 0, ec);
            continue;
        }
        const bool types_done = types.empty() || (asked_types && (have_text || asked_text));
        if (!facts.host_name.empty() && types_done && (instances.empty() || have_text)) break;
    }
    co_return facts;
}

}  // namespace

asio::awaitable<MdnsFacts> ask_mdns(std::string address, std::string local_ip, Deadline deadline, std::uint16_t port) {
    const auto ip = v4(address);
    const DnsName reverse = dns_name(reverse_ptr_name(address));
    if (!ip || reverse_ptr_name(address).empty()) co_return MdnsFacts{};
    const auto local = v4(local_ip);
    if (!local) co_return co_await ask_direct(*ip, reverse, deadline, port);
    auto both = co_await (ask_direct(*ip, reverse, deadline, port) && ask_group(*ip, *local, reverse, deadline));
    MdnsFacts facts = std::move(std::get<0>(both));
    facts.group_name = std::move(std::get<1>(both));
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

asio::awaitable<std::optional<HttpAnswer>> fetch_http(std::string address, std::uint16_t port, std::string path,
                                                      std::string accept, Deadline deadline, std::size_t body_limit,
                                                      bool keep_head) {
    const auto ip = v4(address);
    if (!ip) co_return std::nullopt;
    auto ex = co_await asio::this_coro::executor;
    tcp::socket socket(ex);
    asio::steady_timer timer(ex, deadline);
    // The whole exchange races the deadline: a peer that accepts and never
    // answers, or trickles its answer, is cut there, its socket closed with
    // this task. The answer ends at its own length, so a peer that keeps the
    // connection open is not waited on.
    auto exchange = [&]() -> asio::awaitable<std::optional<HttpAnswer>> {
        auto [ec] = co_await socket.async_connect(tcp::endpoint(*ip, port), tuple_awaitable);
        if (ec) co_return std::nullopt;
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + address + ":" + std::to_string(port) +
                                    "\r\nConnection: close\r\nAccept: " + accept + "\r\n\r\n";
        auto [wec, written] = co_await asio::async_write(socket, asio::buffer(request), tuple_awaitable);
        if (wec) co_return std::nullopt;
        // Never more than the head, the body and one chunk's framing.
        const std::size_t most = http_head_limit + body_limit + 64;
        std::string answer;
        std::vector<char> chunk(8192);
        while (true) {
            auto [rec, n] = co_await socket.async_read_some(
                asio::buffer(chunk.data(), std::min(chunk.size(), most + 1 - answer.size())), tuple_awaitable);
            answer.append(chunk.data(), n);
            const bool closed = rec == asio::error::eof;
            if (rec && !closed) co_return std::nullopt;
            auto progress = read_http_answer(answer, closed || answer.size() > most, body_limit, keep_head);
            if (progress.state == HttpState::done) co_return std::move(progress.answer);
            if (progress.state == HttpState::bad || closed || answer.size() > most) co_return std::nullopt;
        }
    };
    auto r = co_await (exchange() || timer.async_wait(tuple_awaitable));
    asio::error_code ignored;
    socket.close(ignored);
    if (r.index() != 0) co_return std::nullopt;
    co_return std::move(std::get<0>(r));
}

asio::awaitable<std::optional<DeviceDescription>> fetch_description(std::string address, std::uint16_t port,
                                                                    std::string path, Deadline deadline) {
    auto answer = co_await fetch_http(address, port, path, "text/xml", deadline, description_limit, false);
    if (!answer || answer->status != 200) co_return std::nullopt;
    co_return read_description(answer->body);
}

asio::awaitable<std::optional<WebPage>> fetch_web_page(std::string address, std::uint16_t port, Deadline deadline) {
    auto answer = co_await fetch_http(address, port, "/", "text/html", deadline, web_page_limit, true);
    if (!answer) co_return std::nullopt;
    // Whatever the status, the header says who serves; a redirect is never
    // followed, a login's realm is kept, and only a page that is there has
    // a title worth reading.
    WebPage page{answer->status == 200 ? html_title(answer->body) : std::string(), clean_device_text(answer->server),
                 clean_device_text(answer->realm)};
    co_return page;
}

namespace {

// What a search and its fetches share; the fetches may end after the search
// has stopped listening, on any thread of the runtime.
struct FetchRun {
    explicit FetchRun(asio::any_io_executor e) : ex(e), done(std::move(e), 1) {}
    asio::any_io_executor ex;
    std::mutex mutex;
    DescriptionQueue queue;
    Signal done;
};

void start_fetches(const std::shared_ptr<FetchRun>& run, std::vector<DescriptionQueue::Fetch> fetches) {
    for (auto& f : fetches) {
        auto fetch = fetch_description(f.where.host, f.where.port, f.where.path, f.until);
        asio::co_spawn(run->ex, std::move(fetch),
                       [run, f = std::move(f)](std::exception_ptr e, std::optional<DeviceDescription> d) {
                           std::vector<DescriptionQueue::Fetch> next;
                           bool idle;
                           {
                               const std::scoped_lock lock(run->mutex);
                               next = run->queue.finished(f, e ? std::nullopt : std::move(d),
                                                          std::chrono::steady_clock::now());
                               idle = run->queue.idle();
                           }
                           start_fetches(run, std::move(next));
                           if (idle) run->done.try_send(asio::error_code{}, 0);
                       });
    }
}

}  // namespace

asio::awaitable<std::map<std::string, DeviceDescription>> search_upnp(
    std::string local_ip, ScanArea area, Deadline deadline, std::string target, std::uint16_t port,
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

    // A device may send more than one answer (one per interface or per
    // description it serves), and another device can send answers "from" it
    // by forging its address: the queue keeps a location that fails from
    // hiding a later true one, however many came first.
    auto run = std::make_shared<FetchRun>(ex);
    auto take = [&](std::string_view datagram, const udp::endpoint& from) {
        if (!from.address().is_v4()) return;
        const std::string sender = from.address().to_v4().to_string();
        if (!area.holds(sender)) return;
        const auto answer = read_ssdp_answer(datagram);
        if (!answer) return;
        auto where = description_address(answer->location, sender);
        if (!where) return;
        const auto now = std::chrono::steady_clock::now();
        std::vector<DescriptionQueue::Fetch> start;
        {
            const std::scoped_lock lock(run->mutex);
            start = run->queue.offer({sender, answer->location, std::move(*where), std::min(deadline, now + fetch_window)},
                                     now);
        }
        start_fetches(run, std::move(start));
    };
    // Every answer the search allows (MX, one second) is waited for, and a
    // little more for it to travel, however soon the rest of the scan ends.
    const Deadline heard_all = sooner(deadline, ssdp_wait + ssdp_travel);
    auto still_listening = [&] {
        const auto now = std::chrono::steady_clock::now();
        return now < deadline && (now < heard_all || (listening && listening->load()));
    };
    // What has come in is read every few milliseconds, without waiting on
    // the socket: so the end of the rest of the scan (which the scan's answer
    // waits on) is seen at once, and no receive is ever cancelled. Where
    // receives complete into the buffer as the datagram lands (Windows), a
    // receive cancelled by a timer at that moment loses the datagram.
    socket.non_blocking(true, ec);
    if (ec) co_return none;
    std::vector<char> buffer(4096);
    asio::steady_timer tick(ex);
    while (true) {
        for (int read = 0; read < 64; ++read) {
            udp::endpoint from;
            asio::error_code rec;
            const std::size_t n = socket.receive_from(asio::buffer(buffer), from, 0, rec);
            if (rec) break;
            take(std::string_view(buffer.data(), n), from);
        }
        if (!still_listening()) break;
        tick.expires_after(std::chrono::milliseconds(20));
        co_await tick.async_wait(tuple_awaitable);
    }
    // Each fetch, waiting or running, ends by its own window; a signal left
    // from an earlier moment when none was pending is passed over.
    auto still_pending = [&] {
        const std::scoped_lock lock(run->mutex);
        return !run->queue.idle();
    };
    while (still_pending()) co_await run->done.async_receive(asio::use_awaitable);
    const std::scoped_lock lock(run->mutex);
    co_return run->queue.take_found();
}

}  // namespace zemvo::discovery
