// The questions a scan asks devices, against fake devices on this machine's
// loopback: each answer is read, an answer from or about the wrong address is
// not, and a device that never answers is cut by the deadline with nothing
// left running. No multicast is sent from here: that is tried on the fake
// home network only.
#include "discovery/fan_out.hpp"
#include "discovery/recognition/asking.hpp"
#include "discovery/recognition/description_queue.hpp"
#include "discovery/recognition/dns_message.hpp"

#include "support/run_task.hpp"

#include "support/areas.hpp"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <asio/read.hpp>
#include <asio/this_coro.hpp>
#include <asio/write.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <thread>

namespace zemvo::discovery {
namespace {

using zemvo::test_support::area;

using asio::ip::tcp;
using asio::ip::udp;
using std::chrono::steady_clock;
using zemvo::test_support::run_task;
using namespace std::chrono_literals;

using Bytes = std::vector<std::uint8_t>;

// A fake device: one UDP socket on loopback answering each datagram with
// whatever `reply` makes of it, on a thread of its own.
class FakeUdp {
public:
    // Answers leave from `reply_from` when given: another address than the one asked.
    explicit FakeUdp(std::function<std::vector<Bytes>(const Bytes&)> reply, const char* reply_from = nullptr)
        : socket_(io_, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
          other_(io_, udp::endpoint(asio::ip::make_address(reply_from ? reply_from : "127.0.0.1"), 0)),
          reply_(std::move(reply)), spoof_(reply_from != nullptr) {
        thread_ = std::thread([this] {
            std::vector<std::uint8_t> buffer(9000);
            while (!stop_) {
                udp::endpoint from;
                asio::error_code ec;
                const auto n = socket_.receive_from(asio::buffer(buffer), from, 0, ec);
                if (ec || stop_) break;
                ++heard_;
                for (const auto& answer : reply_(Bytes(buffer.begin(), buffer.begin() + n))) {
                    (spoof_ ? other_ : socket_).send_to(asio::buffer(answer), from, 0, ec);
                }
            }
        });
    }
    ~FakeUdp() {
        stop_ = true;
        asio::error_code ec;
        udp::socket poke(io_, udp::v4());
        poke.send_to(asio::buffer("x", 1), socket_.local_endpoint(), 0, ec);
        thread_.join();
    }
    std::uint16_t port() const { return socket_.local_endpoint().port(); }
    int heard() const { return heard_; }

private:
    asio::io_context io_;
    udp::socket socket_, other_;
    std::function<std::vector<Bytes>(const Bytes&)> reply_;
    bool spoof_;
    std::atomic<bool> stop_{false};
    std::atomic<int> heard_{0};
    std::thread thread_;
};

Bytes labels(const std::string& dotted) {
    Bytes out;
    std::size_t start = 0;
    while (true) {
        const auto dot = dotted.find('.', start);
        const auto part = dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        out.push_back(static_cast<std::uint8_t>(part.size()));
        out.insert(out.end(), part.begin(), part.end());
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    out.push_back(0);
    return out;
}
void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
Bytes rr(const std::string& owner, unsigned type, const Bytes& data) {
    Bytes out = labels(owner);
    put16(out, type);
    put16(out, 1);
    put16(out, 0);
    put16(out, 120);
    put16(out, static_cast<unsigned>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
Bytes answer(const Bytes& query, std::vector<Bytes> records) {
    Bytes out(query.begin(), query.begin() + 2);
    put16(out, 0x8400);
    put16(out, 0);
    put16(out, static_cast<unsigned>(records.size()));
    put16(out, 0);
    put16(out, 0);
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}
Bytes txt(std::initializer_list<std::string> strings) {
    Bytes out;
    for (const auto& s : strings) {
        out.push_back(static_cast<std::uint8_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}
bool asks(const Bytes& query, const std::string& name) {
    const auto m = read_dns_message(query);
    if (!m) return false;
    const Bytes want = labels(name);
    return std::search(query.begin(), query.end(), want.begin(), want.end()) != query.end();
}

TEST(Asking, MdnsReadsTheNameServicesAndModelAndIgnoresOtherAddresses) {
    const std::string reverse = "1.0.0.127.in-addr.arpa";
    FakeUdp printer([&](const Bytes& q) -> std::vector<Bytes> {
        if (asks(q, reverse)) {
            return {// About another address first: not read.
                    answer(q, {rr("9.0.0.127.in-addr.arpa", 12, labels("intruder.local"))}),
                    answer(q, {rr(reverse, 12, labels("office\x07printer.local")),
                               rr("_services._dns-sd._udp.local", 12, labels("_ipp._tcp.local")),
                               rr("_services._dns-sd._udp.local", 12, labels("not a type"))})};
        }
        // The instance's name holds the type's: asked about first.
        if (asks(q, "Office._ipp._tcp.local")) {
            return {answer(q, {rr("Office._ipp._tcp.local", 16, txt({"txtvers=1", "product=(HL-L2350DW)"}))})};
        }
        if (asks(q, "_ipp._tcp.local")) return {answer(q, {rr("_ipp._tcp.local", 12, labels("Office._ipp._tcp.local"))})};
        return {};
    });
    Runtime rt(2, 1);
    const auto start = steady_clock::now();
    const MdnsFacts facts = run_task(rt, ask_mdns("127.0.0.1", "", start + 5s, printer.port()));
    EXPECT_EQ(facts.host_name, "officeprinter");
    EXPECT_EQ(facts.service_types, (std::vector<std::string>{"_ipp._tcp"}));
    EXPECT_EQ(facts.model, "HL-L2350DW");
    // It ends as soon as everything is known, long before the deadline.
    EXPECT_LT(steady_clock::now() - start, 4s);
}

TEST(Asking, AnAnswerFromAnotherAddressIsNotRead) {
    FakeUdp spoofer([](const Bytes& q) -> std::vector<Bytes> {
        return {answer(q, {rr("1.0.0.127.in-addr.arpa", 12, labels("spoof.local"))})};
    }, "127.0.0.2");
    Runtime rt(2, 1);
    const MdnsFacts facts = run_task(rt, ask_mdns("127.0.0.1", "", steady_clock::now() + 3s, spoofer.port()));
    EXPECT_GE(spoofer.heard(), 1);
    EXPECT_EQ(facts.host_name, "");
}

TEST(Asking, QuietDevicesAndDeadlinesEndTheQuestions) {
    FakeUdp silent([](const Bytes&) -> std::vector<Bytes> { return {}; });
    Runtime rt(2, 1);
    auto start = steady_clock::now();
    EXPECT_EQ(run_task(rt, ask_mdns("127.0.0.1", "", start + 10s, silent.port())).host_name, "");
    EXPECT_LT(steady_clock::now() - start, quiet_wait + 1500ms);
    start = steady_clock::now();
    EXPECT_FALSE(run_task(rt, ask_netbios("127.0.0.1", start + 300ms, silent.port())));
    EXPECT_LT(steady_clock::now() - start, 1500ms);
    EXPECT_GE(silent.heard(), 2);
}

TEST(Asking, NetbiosStatusFromTheAskedAddressWithItsOwnId) {
    FakeUdp pc([](const Bytes& q) -> std::vector<Bytes> {
        Bytes table{2};
        for (const auto& [name, suffix] : {std::pair<std::string, int>{"WORKGROUP", 0}, {"DESKTOP-7QX2", 0}}) {
            std::string padded = name;
            padded.resize(15, ' ');
            table.insert(table.end(), padded.begin(), padded.end());
            table.push_back(static_cast<std::uint8_t>(suffix));
            table.push_back(name == "WORKGROUP" ? 0x84 : 0x04);
            table.push_back(0);
        }
        Bytes a(q.begin(), q.begin() + 2);
        Bytes wrong_id = a;
        wrong_id[0] ^= 0xff;
        auto build = [&](Bytes head) {
            put16(head, 0x8400);
            put16(head, 0);
            put16(head, 1);
            put16(head, 0);
            put16(head, 0);
            head.insert(head.end(), q.begin() + 12, q.end() - 4);
            put16(head, 0x21);
            put16(head, 1);
            put16(head, 0);
            put16(head, 0);
            put16(head, static_cast<unsigned>(table.size()));
            head.insert(head.end(), table.begin(), table.end());
            return head;
        };
        return {build(wrong_id), build(a)};
    });
    Runtime rt(2, 1);
    const auto status = run_task(rt, ask_netbios("127.0.0.1", steady_clock::now() + 5s, pc.port()));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->name, "DESKTOP-7QX2");
    EXPECT_TRUE(status->workstation);
}

// A TCP fake: accepts on loopback and hands each connection to `serve`.
class FakeTcp {
public:
    explicit FakeTcp(std::function<void(tcp::socket&)> serve)
        : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), serve_(std::move(serve)) {
        thread_ = std::thread([this] {
            while (!stop_) {
                tcp::socket s(io_);
                asio::error_code ec;
                acceptor_.accept(s, ec);
                if (ec || stop_) break;
                serve_(s);
                kept_.push_back(std::move(s));
            }
        });
    }
    ~FakeTcp() {
        stop_ = true;
        asio::error_code ec;
        tcp::socket poke(io_);
        poke.connect(acceptor_.local_endpoint(), ec);
        thread_.join();
    }
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::function<void(tcp::socket&)> serve_;
    std::vector<tcp::socket> kept_;  // held open: a peer that never answers
    std::atomic<bool> stop_{false};

    std::thread thread_;
};

// A device's description server: answers any request with `xml` and closes.
std::function<void(tcp::socket&)> describing(std::string xml) {
    return [xml = std::move(xml)](tcp::socket& s) {
        asio::error_code ec;
        std::array<char, 1024> request{};
        s.read_some(asio::buffer(request), ec);
        asio::write(s, asio::buffer("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n" + xml), ec);
        s.close(ec);
    };
}

TEST(Asking, OpenServicesListsOnlyPortsThatAccept) {
    FakeTcp a([](tcp::socket&) {}), b([](tcp::socket&) {});
    // A port just freed: nothing listens there.
    std::uint16_t closed;
    {
        asio::io_context io;
        tcp::acceptor gone(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        closed = gone.local_endpoint().port();
    }
    std::vector<std::uint16_t> ports{a.port(), closed, b.port()};
    std::sort(ports.begin(), ports.end());
    std::vector<std::uint16_t> expected{a.port(), b.port()};
    std::sort(expected.begin(), expected.end());
    Runtime rt(2, 1);
    auto limiter = std::make_shared<Limiter>(1);
    EXPECT_EQ(run_task(rt, open_services("127.0.0.1", limiter, steady_clock::now() + 5s, ports)), expected);
    // A deadline already past checks nothing and guesses nothing.
    EXPECT_EQ(run_task(rt, open_services("127.0.0.1", limiter, steady_clock::now(), ports)),
              std::vector<std::uint16_t>{});
    EXPECT_EQ(run_task(rt, open_services("not an address", limiter, steady_clock::now() + 5s, ports)),
              std::vector<std::uint16_t>{});
}

TEST(Asking, DescriptionsAreFetchedWithinTheCapAndADeviceThatStallsIsCut) {
    const std::string xml = "<root><device><friendlyName>Living Room TV</friendlyName>"
                            "<modelName>Smart TV 43</modelName></device></root>";
    FakeTcp good(describing(xml));
    FakeTcp huge(describing("<root><device><friendlyName>" + std::string(description_limit, 'x') +
                            "</friendlyName></device></root>"));
    FakeTcp stalls([](tcp::socket&) {});  // accepts, reads nothing, says nothing
    Runtime rt(2, 1);
    const auto d = run_task(rt, fetch_description("127.0.0.1", good.port(), "/dd.xml", steady_clock::now() + 5s));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->friendly_name, "Living Room TV");
    EXPECT_EQ(d->model_name, "Smart TV 43");
    EXPECT_FALSE(run_task(rt, fetch_description("127.0.0.1", huge.port(), "/", steady_clock::now() + 5s)));
    const auto start = steady_clock::now();
    EXPECT_FALSE(run_task(rt, fetch_description("127.0.0.1", stalls.port(), "/", start + 500ms)));
    EXPECT_LT(steady_clock::now() - start, 2s);
}

TEST(Asking, SsdpFetchesOnlyDescriptionsOfTheAnsweringAddress) {
    const std::string xml = "<root><device><friendlyName>TV</friendlyName></device></root>";
    FakeTcp http(describing(xml));
    const std::uint16_t port = http.port();
    FakeUdp tv([&](const Bytes& q) -> std::vector<Bytes> {
        const std::string search(q.begin(), q.end());
        if (!search.starts_with("M-SEARCH * HTTP/1.1\r\n")) return {};
        auto reply = [](const std::string& location) {
            const std::string text = "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\nLOCATION: " + location + "\r\n\r\n";
            return Bytes(text.begin(), text.end());
        };
        return {reply("http://127.0.0.9:" + std::to_string(port) + "/elsewhere.xml"),
                reply("http://127.0.0.1:" + std::to_string(port) + "/dd.xml")};
    });
    Runtime rt(2, 1);
    const auto found = run_task(rt, search_upnp("", area("127.0.0.0/24"), steady_clock::now() + 3s, "127.0.0.1", tv.port()));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.at("127.0.0.1").friendly_name, "TV");
    // Answers from outside the scanned subnet are not read at all.
    EXPECT_TRUE(run_task(rt, search_upnp("", area("192.0.2.0/24"), steady_clock::now() + 3s, "127.0.0.1", tv.port())).empty());
}

Bytes label_sequence(std::initializer_list<std::string> labels) {
    Bytes out;
    for (const auto& l : labels) {
        out.push_back(static_cast<std::uint8_t>(l.size()));
        out.insert(out.end(), l.begin(), l.end());
    }
    out.push_back(0);
    return out;
}
Bytes rr(const Bytes& owner, unsigned type, const Bytes& data) {
    Bytes out = owner;
    put16(out, type);
    put16(out, 1);
    put16(out, 0);
    put16(out, 120);
    put16(out, static_cast<unsigned>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(Asking, AnInstanceNameHoldingDotsIsAskedForItsTextAsOneLabel) {
    const Bytes instance = label_sequence({"Office Printer v2.0", "_ipp", "_tcp", "local"});
    FakeUdp printer([&](const Bytes& q) -> std::vector<Bytes> {
        if (asks(q, "1.0.0.127.in-addr.arpa")) {
            return {answer(q, {rr("1.0.0.127.in-addr.arpa", 12, labels("office.local")),
                               rr("_services._dns-sd._udp.local", 12, labels("_ipp._tcp.local"))})};
        }
        // The TXT question only when it names the instance label by label.
        if (std::search(q.begin(), q.end(), instance.begin(), instance.end()) != q.end()) {
            return {answer(q, {rr(instance, 16, txt({"ty=Office Model 2"}))})};
        }
        if (asks(q, "_ipp._tcp.local")) return {answer(q, {rr("_ipp._tcp.local", 12, instance)})};
        return {};
    });
    Runtime rt(2, 1);
    const MdnsFacts facts = run_task(rt, ask_mdns("127.0.0.1", "", steady_clock::now() + 5s, printer.port()));
    EXPECT_EQ(facts.host_name, "office");
    EXPECT_EQ(facts.model, "Office Model 2");
}

// A server that writes `head` and `body`, a byte each `pace` when given, and
// leaves the connection open.
std::function<void(tcp::socket&)> serving(std::string text, std::chrono::milliseconds pace = 0ms) {
    return [text, pace](tcp::socket& s) {
        asio::error_code ec;
        std::array<char, 1024> request{};
        s.read_some(asio::buffer(request), ec);
        if (pace == 0ms) {
            asio::write(s, asio::buffer(text), ec);
            return;
        }
        for (const char c : text) {
            asio::write(s, asio::buffer(&c, 1), ec);
            if (ec) return;
            std::this_thread::sleep_for(pace);
        }
    };
}

TEST(Asking, ADescriptionEndsAtItsLengthThoughTheConnectionStaysOpenAndATrickleIsCut) {
    const std::string xml = "<root><device><friendlyName>Kept Open</friendlyName></device></root>";
    FakeTcp by_length(serving("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(xml.size()) + "\r\n\r\n" + xml));
    // Chunk sizes are hexadecimal: a first chunk of 20 bytes is "14".
    auto chunk = [](std::string_view part) {
        char size[16];
        std::snprintf(size, sizeof size, "%zx", part.size());
        return std::string(size) + "\r\n" + std::string(part) + "\r\n";
    };
    FakeTcp chunked(serving("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk(xml.substr(0, 20)) +
                            chunk(xml.substr(20)) + "0\r\n\r\n"));
    FakeTcp over_cap(serving("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(description_limit + 1) +
                             "\r\n\r\n" + xml));
    FakeTcp trickle(serving("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(xml.size()) + "\r\n\r\n" + xml,
                            50ms));
    Runtime rt(2, 1);
    for (const std::uint16_t port : {by_length.port(), chunked.port()}) {
        const auto d = run_task(rt, fetch_description("127.0.0.1", port, "/", steady_clock::now() + 20s));
        ASSERT_TRUE(d) << port;
        EXPECT_EQ(d->friendly_name, "Kept Open");
    }
    EXPECT_FALSE(run_task(rt, fetch_description("127.0.0.1", over_cap.port(), "/", steady_clock::now() + 20s)));
    EXPECT_FALSE(run_task(rt, fetch_description("127.0.0.1", trickle.port(), "/", steady_clock::now() + 1s)));
}

TEST(Asking, TheWebPageGivesTitleServerAndRealmFromItsFirstBytesAndFollowsNoRedirect) {
    const std::string page = "<html><head><title>Brother HL-L2350DW series</title></head><body>" +
                             std::string(40 * 1024, 'x') + "</body></html>";
    FakeTcp big(serving("HTTP/1.1 200 OK\r\nServer: debut/1.20\r\nContent-Length: " + std::to_string(page.size()) +
                        "\r\n\r\n" + page));
    // The same page as one chunk, as a device's own small server sends it.
    char chunk_size[16];
    std::snprintf(chunk_size, sizeof chunk_size, "%zx", page.size());
    FakeTcp one_chunk(serving("HTTP/1.1 200 OK\r\nServer: debut/1.20\r\nTransfer-Encoding: chunked\r\n\r\n" +
                              std::string(chunk_size) + "\r\n" + page + "\r\n0\r\n\r\n"));
    FakeTcp login(serving("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"TP-LINK Wireless N Router "
                          "WR841N\"\r\nContent-Length: 0\r\n\r\n"));
    std::atomic<int> followed{0};
    FakeTcp elsewhere([&](tcp::socket&) { ++followed; });
    FakeTcp moved(serving("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(elsewhere.port()) +
                          "/\r\nServer: Moved/1\r\nContent-Length: 0\r\n\r\n"));
    Runtime rt(2, 1);
    for (const std::uint16_t port : {big.port(), one_chunk.port()}) {
        const auto a = run_task(rt, fetch_web_page("127.0.0.1", port, steady_clock::now() + 20s));
        ASSERT_TRUE(a) << (port == big.port() ? "by its length" : "as one chunk");
        EXPECT_EQ(a->title, "Brother HL-L2350DW series");
        EXPECT_EQ(a->server, "debut/1.20");
    }
    const auto b = run_task(rt, fetch_web_page("127.0.0.1", login.port(), steady_clock::now() + 20s));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->realm, "TP-LINK Wireless N Router WR841N");
    const auto c = run_task(rt, fetch_web_page("127.0.0.1", moved.port(), steady_clock::now() + 20s));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->title, "");
    EXPECT_EQ(c->server, "Moved/1");
    EXPECT_EQ(followed.load(), 0);
}

TEST(Asking, SsdpReadsEveryAnswerWithinTheSearchSecondThoughTheRestOfTheScanHasEnded) {
    // Twenty devices, each answering at its own moment from 0 to 1000 ms
    // after the search, each searched for by a scan whose other work has
    // already ended.
    const std::string xml = "<root><device><friendlyName>Late</friendlyName></device></root>";
    FakeTcp http(describing(xml));
    const std::uint16_t http_port = http.port();
    constexpr int devices = 20;
    std::vector<std::unique_ptr<FakeUdp>> fakes;
    for (int i = 0; i < devices; ++i) {
        const auto delay = std::chrono::milliseconds(i * 1000 / (devices - 1));
        fakes.push_back(std::make_unique<FakeUdp>([delay, http_port](const Bytes& q) -> std::vector<Bytes> {
            if (!std::string(q.begin(), q.end()).starts_with("M-SEARCH")) return {};
            std::this_thread::sleep_for(delay);
            const std::string text = "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\nLOCATION: http://127.0.0.1:" +
                                     std::to_string(http_port) + "/dd.xml\r\n\r\n";
            return {Bytes(text.begin(), text.end())};
        }));
    }
    Runtime rt(2, 1);
    auto all = [&]() -> asio::awaitable<int> {
        auto ex = co_await asio::this_coro::executor;
        std::vector<asio::awaitable<std::map<std::string, DeviceDescription>>> searches;
        for (const auto& f : fakes) {
            searches.push_back(search_upnp("", area("127.0.0.0/24"), steady_clock::now() + 10s, "127.0.0.1", f->port(),
                                           std::make_shared<std::atomic<bool>>(false)));
        }
        int read = 0;
        for (const auto& found : co_await fan_out(ex, std::move(searches))) {
            read += found && found->contains("127.0.0.1") ? 1 : 0;
        }
        co_return read;
    };
    const int read = run_task(rt, all());
    EXPECT_GE(read, 19);
    std::cout << "[ figures  ] " << read << " of " << devices << " answers read\n";
}

TEST(Asking, SsdpAnswerWhoseLocationFailsDoesNotHideTheTrueOne) {
    const std::string xml = "<root><device><friendlyName>TV</friendlyName></device></root>";
    FakeTcp http(serving("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(xml.size()) + "\r\n\r\n" + xml));
    std::uint16_t closed;
    {
        asio::io_context io;
        tcp::acceptor gone(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        closed = gone.local_endpoint().port();
    }
    const std::uint16_t port = http.port();
    FakeUdp tv([&](const Bytes&) -> std::vector<Bytes> {
        auto reply = [](const std::string& location) {
            const std::string text = "HTTP/1.1 200 OK\r\nLOCATION: " + location + "\r\n\r\n";
            return Bytes(text.begin(), text.end());
        };
        // As a device forging the tv's address would send first.
        return {reply("http://127.0.0.1:" + std::to_string(closed) + "/forged.xml"),
                reply("http://127.0.0.1:" + std::to_string(port) + "/dd.xml")};
    });
    Runtime rt(2, 1);
    const auto found = run_task(rt, search_upnp("", area("127.0.0.0/24"), steady_clock::now() + 5s, "127.0.0.1", tv.port()));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.at("127.0.0.1").friendly_name, "TV");
}

// Answers to one search, as a link with forgers on it sends them: each from
// its own loopback address, at its own moment after the search arrived.
struct SsdpAnswer {
    std::string from;
    std::chrono::milliseconds at;
    std::string location;
};

class FakeSsdpLink {
public:
    explicit FakeSsdpLink(std::vector<SsdpAnswer> script)
        : socket_(io_, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        thread_ = std::thread([this, script = std::move(script)] {
            std::vector<char> buffer(4096);
            udp::endpoint searcher;
            asio::error_code ec;
            socket_.receive_from(asio::buffer(buffer), searcher, 0, ec);
            if (ec || stop_) return;
            const auto heard = steady_clock::now();
            std::map<std::string, udp::socket> senders;
            for (const auto& a : script) {
                if (stop_) return;
                std::this_thread::sleep_until(heard + a.at);
                auto it = senders.find(a.from);
                if (it == senders.end()) {
                    it = senders.emplace(a.from, udp::socket(io_, udp::endpoint(asio::ip::make_address(a.from), 0)))
                             .first;
                }
                const std::string text =
                    "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\nLOCATION: " + a.location + "\r\n\r\n";
                it->second.send_to(asio::buffer(text), searcher, 0, ec);
            }
        });
    }
    ~FakeSsdpLink() {
        stop_ = true;
        asio::error_code ec;
        udp::socket poke(io_, udp::v4());
        poke.send_to(asio::buffer("x", 1), socket_.local_endpoint(), 0, ec);
        thread_.join();
    }
    std::uint16_t port() const { return socket_.local_endpoint().port(); }

private:
    asio::io_context io_;
    udp::socket socket_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(Asking, SsdpForgedAnswersUseUpNothingTheTrueAnswerNeedsAndTheSearchStaysBounded) {
    const std::string xml = "<root><device><friendlyName>TV</friendlyName></device></root>";
    FakeTcp http(serving("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(xml.size()) + "\r\n\r\n" + xml));
    FakeTcp stalls([](tcp::socket&) {});  // accepts, reads nothing, says nothing
    std::uint16_t closed;
    {
        asio::io_context io;
        tcp::acceptor gone(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        closed = gone.local_endpoint().port();
    }
    auto at = [](const std::string& address, std::uint16_t port, const std::string& path) {
        return "http://" + address + ":" + std::to_string(port) + path;
    };
    const std::string tv = "127.0.0.1";
    const SsdpAnswer true_answer_at_once{tv, 0ms, at(tv, http.port(), "/dd.xml")};
    // `count` forged answers "from" `from`, one each `step` from `first`.
    auto forged = [&](const std::string& from, int count, std::chrono::milliseconds first,
                      std::chrono::milliseconds step, std::uint16_t port) {
        std::vector<SsdpAnswer> out;
        for (int i = 0; i < count; ++i) {
            out.push_back({from, first + i * step, at(from, port, "/forged-" + std::to_string(i) + ".xml")});
        }
        return out;
    };
    auto with = [](std::vector<SsdpAnswer> a, const SsdpAnswer& b) {
        a.push_back(b);
        return a;
    };
    // Seventeen addresses each answered for sixteen times, one answer every
    // few milliseconds: more fetches in all than any count of them could allow.
    std::vector<SsdpAnswer> many_senders;
    for (int i = 0; i < 16 * 17; ++i) {
        const std::string from = "127.0.0." + std::to_string(2 + i % 17);
        many_senders.push_back({from, i * 3ms, at(from, closed, "/forged-" + std::to_string(i) + ".xml")});
    }
    // A flood from forty addresses at once, every location one that stalls.
    std::vector<SsdpAnswer> flood;
    for (int i = 0; i < 40 * 15; ++i) {
        const std::string from = "127.0.0." + std::to_string(2 + i % 40);
        flood.push_back({from, 0ms, at(from, stalls.port(), "/stall-" + std::to_string(i) + ".xml")});
    }
    const struct {
        const char* what;
        std::vector<SsdpAnswer> script;
        bool described;
    } cases[] = {
        {"four forged at a closed port, the true one right behind them",
         with(forged(tv, 4, 0ms, 0ms, closed), true_answer_at_once), true},
        {"sixteen forged at a closed port, each tried and failed, then the true one",
         with(forged(tv, 16, 0ms, 30ms, closed), {tv, 800ms, at(tv, http.port(), "/dd.xml")}), true},
        {"seventeen forgers' answers, sixteen each, then the true one", with(many_senders, {tv, 1000ms, at(tv, http.port(), "/dd.xml")}),
         true},
        {"three forged at a port that stalls, the true one 300 ms later",
         with(forged(tv, 3, 0ms, 0ms, stalls.port()), {tv, 300ms, at(tv, http.port(), "/dd.xml")}), true},
        {"a flood of locations that stall, and no true answer", flood, false},
    };
    Runtime rt(2, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSsdpLink link(c.script);
        const auto began = steady_clock::now();
        const auto found = run_task(rt, search_upnp("", area("127.0.0.0/24"), began + 10s, "127.0.0.1", link.port(), nullptr, 1s));
        const auto took = steady_clock::now() - began;
        EXPECT_EQ(found.contains(tv), c.described);
        if (found.contains(tv)) {
            EXPECT_EQ(found.at(tv).friendly_name, "TV");
        }
        EXPECT_EQ(found.size(), found.contains(tv) ? 1u : 0u);
        // Listening for the search's second and a little more, then at most
        // one fetch window after the last answer.
        EXPECT_LT(took, ssdp_wait + ssdp_travel + 1s + 700ms);
        std::cout << "[ figures  ] " << c.what << ": " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                  << " ms\n";
    }
}

TEST(DescriptionQueue, CountsWhatRunsQueuesTheRestAndDropsWhatWaitedTooLong) {
    using Fetch = DescriptionQueue::Fetch;
    const auto t0 = steady_clock::now();
    auto fetch = [&](const std::string& sender, const std::string& path, std::chrono::milliseconds window = 1000ms) {
        return Fetch{sender, "http://" + sender + ":80" + path, {sender, 80, path}, t0 + window};
    };
    auto paths = [](const std::vector<Fetch>& started) {
        std::vector<std::string> out;
        for (const auto& f : started) out.push_back(f.sender + f.where.path);
        return out;
    };
    using Paths = std::vector<std::string>;
    DescriptionQueue q;
    const std::string tv = "192.0.2.150", pc = "192.0.2.30";
    // Three run at once per sender; the fourth and fifth wait, a repeat is passed over.
    for (const char* p : {"/a", "/b", "/c"}) EXPECT_EQ(paths(q.offer(fetch(tv, p), t0)), Paths{tv + p});
    EXPECT_EQ(paths(q.offer(fetch(tv, "/d", 100ms), t0)), Paths{});
    EXPECT_EQ(paths(q.offer(fetch(tv, "/e"), t0)), Paths{});
    EXPECT_EQ(paths(q.offer(fetch(tv, "/a"), t0)), Paths{});
    EXPECT_EQ(paths(q.offer(fetch(tv, "/e"), t0)), Paths{});
    // Another sender has room of its own.
    EXPECT_EQ(paths(q.offer(fetch(pc, "/x"), t0)), Paths{pc + "/x"});
    // A failed fetch makes room; /d's window has passed, so /e starts.
    EXPECT_EQ(paths(q.finished(fetch(tv, "/a"), std::nullopt, t0 + 200ms)), Paths{tv + "/e"});
    EXPECT_FALSE(q.idle());
    // A location that failed may be offered again: it waits its turn.
    EXPECT_EQ(paths(q.offer(fetch(tv, "/a"), t0 + 200ms)), Paths{});
    // A description read ends the sender: what waits is dropped, new answers are passed over.
    DeviceDescription d;
    d.friendly_name = "TV";
    EXPECT_EQ(paths(q.finished(fetch(tv, "/b"), d, t0 + 300ms)), Paths{});
    EXPECT_EQ(paths(q.offer(fetch(tv, "/f"), t0 + 300ms)), Paths{});
    for (const char* p : {"/c", "/e"}) EXPECT_EQ(paths(q.finished(fetch(tv, p), std::nullopt, t0 + 400ms)), Paths{});
    EXPECT_EQ(paths(q.finished(fetch(pc, "/x"), std::nullopt, t0 + 400ms)), Paths{});
    EXPECT_TRUE(q.idle());
    const auto found = q.take_found();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.at(tv).friendly_name, "TV");
    // An answer whose window has already passed is not taken at all.
    EXPECT_EQ(paths(q.offer(fetch(pc, "/y", 100ms), t0 + 200ms)), Paths{});
    // No more wait than the bounds: per sender, then in all.
    DescriptionQueue full;
    for (int i = 0; i < 3 + 16 + 5; ++i) full.offer(fetch(pc, "/" + std::to_string(i)), t0);
    std::size_t started = 0;
    for (int i = 0; i < 3 + 16 + 5; ++i) started += full.finished(fetch(pc, "/" + std::to_string(i)), std::nullopt, t0).size();
    EXPECT_EQ(started, DescriptionQueue::waiting_per_sender);
    EXPECT_TRUE(full.idle());
}

}  // namespace
}  // namespace zemvo::discovery
