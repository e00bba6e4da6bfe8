// scan_network, ping_hosts and ping_device on the fake home network of
// tests/netns, run through the real dispatcher (zemvo-invoke) inside the
// scanning host's namespace, on each path an echo can take: an ICMP datagram
// socket, a raw socket when datagram sockets are closed to us, and the console
// ping when both are closed. Every path gives the same answers. Nothing here
// reaches a real network.
#include "bridge/dispatcher.hpp"
#include "bridge/json.hpp"
#include "commands.hpp"

#include "support/fake_network.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iterator>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace zemvo {
namespace {

namespace fs = std::filesystem;

using test_net::run_command;

struct Outcome : test_net::CommandOutcome {
    std::string path = {};  // the echo path zemvo-invoke reports having taken
};

class HomeNetworkBase : public ::testing::Test {
protected:
    static inline test_net::FakeNetwork net;

    static void SetUpTestSuite() { net.bring_up("t" + std::to_string(::getpid())); }
    static void TearDownTestSuite() { net.take_down(); }

    void SetUp() override {
        if (!net.skip_reason.empty()) GTEST_SKIP() << net.skip_reason;
        ASSERT_EQ(net.failure, "");
    }

    static std::string in_ns(const std::string& role) { return net.in_ns(role); }

    // One call through the real dispatcher inside the namespace of `role`,
    // with the echo paths `paths` allowed.
    static Outcome invoke_on(const std::string& paths, const std::string& role, const std::string& name,
                             const std::string& args) {
        Outcome r{run_command(in_ns(role) + "env ZEMVO_INVOKE_ECHO_PATHS='" + paths + "' " + ZEMVO_INVOKE + " " +
                              name + " '" + args + "'")};
        const std::string mark = "echo path: ";
        if (const auto at = r.err.rfind(mark); at != std::string::npos) {
            r.path = r.err.substr(at + mark.size());
            if (!r.path.empty() && r.path.back() == '\n') r.path.pop_back();
            r.err.erase(at);
        }
        return r;
    }
};

struct PathCase {
    const char* name;
    const char* allowed;  // ZEMVO_INVOKE_ECHO_PATHS
    bool datagram_open;   // net.ipv4.ping_group_range in the scanning namespace
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class HomeNetwork : public HomeNetworkBase, public ::testing::WithParamInterface<PathCase> {
protected:
    void SetUp() override {
        HomeNetworkBase::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        set_datagram_sockets(GetParam().datagram_open);
    }
    void TearDown() override {
        if (net.up()) set_datagram_sockets(true);
    }
    static void set_datagram_sockets(bool open) {
        const auto r = run_command(in_ns("host") + "sysctl -qw net.ipv4.ping_group_range='" +
                                      (open ? "0 2147483647" : "1 0") + "'");
        ASSERT_EQ(r.code, 0) << r.err;
    }
    static Outcome invoke(const std::string& role, const std::string& name, const std::string& args = "{}") {
        return invoke_on(GetParam().allowed, role, name, args);
    }
    void expect_path(const Outcome& r) const { EXPECT_EQ(r.path, GetParam().name) << r.err; }
};

INSTANTIATE_TEST_SUITE_P(EchoPaths, HomeNetwork,
                         ::testing::Values(PathCase{"datagram", "datagram raw", true},
                                           PathCase{"raw", "datagram raw", false},
                                           PathCase{"console", "datagram", false}),
                         [](const auto& path) { return std::string(path.param.name); });

TEST_P(HomeNetwork, ScanFindsEveryDeviceWithWhatItsAddressesAndNamesTell) {
    const Outcome scan = invoke("host", "scan_network");
    ASSERT_EQ(scan.code, 0) << scan.err;
    expect_path(scan);
    // What the device told about itself comes last: kind (only when known),
    // model, open services.
    struct Told {
        const char* kind = nullptr;
        const char* model = "";
        std::vector<int> services = {};
    };
    auto host = [](const char* ip, const char* mac, const char* vendor, const char* name, bool priv, const char* link,
                   bool self, Told told = {}) {
        Json entry{{"ip", ip},         {"mac", mac},   {"vendor", vendor}, {"hostname", name},
                   {"private_mac", priv}, {"link", link}, {"is_self", self},  {"online", true}};
        if (told.kind) entry["kind"] = told.kind;
        entry["model"] = told.model;
        entry["services"] = told.services;
        return entry;
    };
    const Json expected{
        {"local_ip", "192.0.2.23"},
        {"subnet", "192.0.2.0/24"},
        {"gateway", "192.0.2.1"},  // metric 100 beats the second default route's 600
        {"hosts",
         {
             host("192.0.2.1", "3c:52:82:00:00:01", "Hewlett Packard", "router.lan", false, "", false),
             host("192.0.2.2", "b8:27:eb:12:34:56", "Raspberry Pi", "pi.lan", false, "", false),
             // No reverse name: its mDNS host name, its DNS-SD services and model.
             host("192.0.2.5", "00:1b:a9:00:00:05", "Brother", "office-printer", false, "", false,
                  {"printer", "Brother HL-L2350DW", {80, 631, 9100}}),
             host("192.0.2.10", "24:0a:c4:00:11:22", "Espressif", "plug.lan", false, "wifi", false),
             host("192.0.2.17", "02:5e:10:00:00:17", "", "", true, "wifi", false),
             // This computer: never in its own neighbour table.
             host("192.0.2.23", "", "", "scanner.lan", false, "", true),
             // Its NetBIOS name; a workstation with file sharing and remote desktop open.
             host("192.0.2.30", "00:15:5d:00:00:30", "Microsoft", "DESKTOP-7QX2", false, "", false,
                  {"pc", "", {139, 445, 3389}}),
             // Drops echo requests but answers ARP.
             host("192.0.2.37", "dc:a6:32:00:00:37", "Raspberry Pi", "", false, "", false),
             // Answers too late for the sweep, but is in the neighbour table.
             host("192.0.2.42", "2c:cf:67:00:00:42", "Raspberry Pi", "", false, "", false),
             // Its reverse name is its own address, which counts as none.
             host("192.0.2.64", "a4:cf:12:00:00:64", "Espressif", "", false, "wifi", false),
             // Refuses echo requests with an ICMP error, but answers ARP.
             host("192.0.2.77", "00:1b:a9:00:00:77", "Brother", "", false, "", false),
             host("192.0.2.100", "da:a1:19:00:11:22", "", "phone.lan", true, "wifi", false),
             // Its UPnP friendly name, device type and model.
             host("192.0.2.150", "00:09:df:00:01:50", "Vestel", "Living Room TV", false, "", false,
                  {"tv", "Smart TV 43FA7000", {}}),
             // A maker that makes one kind of thing.
             host("192.0.2.200", "00:11:32:00:02:00", "Synology", "nas.lan", false, "", false, {"nas", "", {}}),
             host("192.0.2.254", "3c:52:82:00:00:fe", "Hewlett Packard", "", false, "", false),
             // 198.51.100.9, a neighbour on the host's other interface, is not listed.
         }},
    };
    EXPECT_EQ(scan.out, to_json_text(expected) + "\n");
}

TEST_P(HomeNetwork, ScanWithoutAnyNetworkFailsBeforeRunningAnything) {
    const Outcome scan = invoke("offline", "scan_network");
    EXPECT_EQ(scan.code, 1);
    EXPECT_EQ(scan.out, "");
    EXPECT_EQ(scan.err, "Couldn't work out your local IP. Are you connected to a network?\n");
}

TEST_P(HomeNetwork, PingHostsAnswersEachEntryAsPassedInOrder) {
    const Outcome ping = invoke("host", "ping_hosts",
                            R"({"ips":["192.0.2.1","192.0.2.37","192.0.2.42","192.0.2.2","192.0.2.99","192.0.2.2",)"
                            R"("router.lan"," 192.0.2.1","192.0.2.010","192.0.2.23","192.0.2.77"]})");
    ASSERT_EQ(ping.code, 0) << ping.err;
    expect_path(ping);
    // .99 is absent and this computer refuses to send it an echo. .37 drops
    // echoes, .77 answers them with an ICMP error and .42 700 ms late: each
    // still answers ARP and TCP, so each is present.
    EXPECT_EQ(ping.out,
              R"([["192.0.2.1",true],["192.0.2.37",true],["192.0.2.42",true],["192.0.2.2",true],)"
              R"(["192.0.2.99",false],["192.0.2.2",true],["router.lan",false],[" 192.0.2.1",false],)"
              R"(["192.0.2.010",false],["192.0.2.23",true],["192.0.2.77",true]])"
              "\n");
    const Outcome none = invoke("host", "ping_hosts", R"({"ips":[]})");
    EXPECT_EQ(none.out, "[]\n");
}

// Addresses beyond the local block, reached through the router (.1), which
// holds them itself for this test and drops echoes to them: where nothing
// listens it refuses the connection with a reset, as a router refuses for an
// address nobody holds, or with an ICMP port-unreachable; at .7 something
// accepts on port 80. Only the accepted connection says a device is there.
TEST_P(HomeNetwork, BeyondTheLocalBlockOnlyAnAcceptedConnectionCounts) {
    const std::string router = in_ns("router");
    const auto set_up = run_command(
        "set -e\n" + router + "ip addr add 203.0.113.5/32 dev lo\n" + router + "ip addr add 203.0.113.6/32 dev lo\n" +
        router + "ip addr add 203.0.113.7/32 dev lo\n" + "echo 'table inet beyond { chain input { type filter hook "
        "input priority 0; policy accept; ip daddr 203.0.113.0/24 icmp type echo-request drop; ip daddr 203.0.113.6 "
        "tcp flags & (syn | ack) == syn reject with icmp type port-unreachable; }; }' | " + router + "nft -f -\n");
    const auto listener = run_command(router + "timeout 60 python3 -c \"import socket, time\n"
                                               "s = socket.socket()\ns.bind(('203.0.113.7', 80))\ns.listen(64)\n"
                                               "time.sleep(60)\" </dev/null >/dev/null 2>&1 & echo $!");
    auto take_down = [&] {
        if (listener.code == 0) run_command("kill " + listener.out);
        run_command(router + "nft delete table inet beyond");
        for (const char* a : {"203.0.113.5", "203.0.113.6", "203.0.113.7"}) {
            run_command(router + "ip addr del " + a + "/32 dev lo");
        }
    };
    ASSERT_EQ(set_up.code, 0) << set_up.err;
    // The listener binds within a moment of starting; the kernel accepts for it.
    bool listening = false;
    for (int i = 0; i < 100 && !listening; ++i) {
        listening = run_command(router + "ss -Hltn 'sport = :80'").out.find("203.0.113.7") != std::string::npos;
        if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const Outcome ping = invoke("host", "ping_hosts", R"({"ips":["203.0.113.5","203.0.113.6","203.0.113.7"]})");
    const Outcome report = invoke("host", "ping_device", R"({"ip":"203.0.113.5"})");
    take_down();
    ASSERT_TRUE(listening) << "nothing listened at 203.0.113.7:80";
    ASSERT_EQ(ping.code, 0) << ping.err;
    EXPECT_EQ(ping.out, R"([["203.0.113.5",false],["203.0.113.6",false],["203.0.113.7",true]])"
                        "\n");
    // The device dialog's ping says the same of the refused one.
    EXPECT_EQ(report.out, R"({"avg":null,"max":null,"min":null,"ok":false,"received":0,"sent":4})"
                          "\n");
}

TEST_P(HomeNetwork, PingDeviceReportsCountsAndTimes) {
    // Four echoes take about four seconds each; ask all at once.
    auto ask = [](std::string ip) {
        return std::async(std::launch::async, [ip] { return invoke("host", "ping_device", R"({"ip":")" + ip + R"("})"); });
    };
    auto router = ask("192.0.2.1"), slow = ask("192.0.2.42"), silent = ask("192.0.2.37"), absent = ask("192.0.2.99"),
         refused = ask("192.0.2.300"), rejecting = ask("192.0.2.77");
    const std::string no_reply = R"({"avg":null,"max":null,"min":null,"ok":false,"received":0,"sent":4})"
                                 "\n";

    for (auto* answer : {&router, &slow}) {
        const Outcome r = answer->get();
        ASSERT_EQ(r.code, 0) << r.err;
        expect_path(r);
        const Json report = Json::parse(r.out);
        std::vector<std::string> keys;
        for (const auto& [key, _] : report.items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"avg", "max", "min", "ok", "received", "sent"}));
        EXPECT_EQ(report["ok"], true);
        EXPECT_EQ(report["received"], 4);
        EXPECT_EQ(report["sent"], 4);
        ASSERT_TRUE(report["min"].is_number() && report["avg"].is_number() && report["max"].is_number()) << r.out;
        EXPECT_LE(report["min"].get<double>(), report["avg"].get<double>());
        EXPECT_LE(report["avg"].get<double>(), report["max"].get<double>());
        if (answer == &slow) {
            // Its replies are held back 700 ms, inside ping's one-second wait.
            EXPECT_GE(report["min"].get<double>(), 700.0) << r.out;
        }
    }
    // The dialog's ping reports echoes: a device that drops or rejects them
    // gets the same "no reply" as one that is away.
    EXPECT_EQ(silent.get().out, no_reply);
    EXPECT_EQ(absent.get().out, no_reply);
    EXPECT_EQ(rejecting.get().out, no_reply);
    EXPECT_EQ(refused.get().out, R"({"error":"That is not a valid IPv4 address.","ok":false})"
                                 "\n");
}

// Rows the neighbour table kept from before: a device that is still here
// must come out present though it answers no echo (the probe's own echo
// turns STALE into DELAY, which says nothing either way), and one that has
// left must come out absent though its row stands.
class HomeNetworkStaleRows : public HomeNetwork {
protected:
    static void make_stale(const std::string& ip, const std::string& mac) {
        const auto r = run_command(in_ns("host") + "ip neigh replace " + ip + " lladdr " + mac + " dev eth0 nud stale");
        ASSERT_EQ(r.code, 0) << r.err;
    }
    static void stale_rows() {
        make_stale("192.0.2.37", "dc:a6:32:00:00:37");  // drops echoes
        make_stale("192.0.2.42", "2c:cf:67:00:00:42");  // answers 700 ms late
        make_stale("192.0.2.77", "00:1b:a9:00:00:77");  // rejects echoes
        make_stale("192.0.2.88", "00:1b:a9:00:00:88");  // gone: no namespace has .88
    }
};

INSTANTIATE_TEST_SUITE_P(EchoPaths, HomeNetworkStaleRows,
                         ::testing::Values(PathCase{"datagram", "datagram raw", true},
                                           PathCase{"console", "datagram", false}),
                         [](const auto& path) { return std::string(path.param.name); });

TEST_P(HomeNetworkStaleRows, ScanFindsPresentDevicesOnlineAndTheDepartedOneOffline) {
    stale_rows();
    const Outcome scan = invoke("host", "scan_network");
    ASSERT_EQ(scan.code, 0) << scan.err;
    std::map<std::string, bool> online;
    const Json answer = Json::parse(scan.out);
    for (const auto& h : answer["hosts"]) online[h["ip"].get<std::string>()] = h["online"].get<bool>();
    EXPECT_EQ(online["192.0.2.37"], true) << scan.out;
    EXPECT_EQ(online["192.0.2.42"], true) << scan.out;
    EXPECT_EQ(online["192.0.2.77"], true) << scan.out;
    // Listed from its row while the table keeps it (the kernel drops it some
    // eight seconds after the probe found nobody), and never online.
    EXPECT_FALSE(online.contains("192.0.2.88") && online["192.0.2.88"]) << scan.out;
    EXPECT_EQ(online["192.0.2.2"], true) << scan.out;
}

TEST_P(HomeNetworkStaleRows, CheckAllFindsTheSilentPresentAndTheDepartedAbsent) {
    stale_rows();
    const Outcome ping =
        invoke("host", "ping_hosts", R"({"ips":["192.0.2.37","192.0.2.42","192.0.2.77","192.0.2.88","192.0.2.2"]})");
    ASSERT_EQ(ping.code, 0) << ping.err;
    EXPECT_EQ(ping.out,
              R"([["192.0.2.37",true],["192.0.2.42",true],["192.0.2.77",true],["192.0.2.88",false],)"
              R"(["192.0.2.2",true]])"
              "\n");
}

// A device that drops every IP packet (echoes and connection attempts alike)
// still answers ARP: when the table had no row for it, the probe's own ARP
// question and its answer show it present.
TEST_P(HomeNetworkStaleRows, ADeviceAnsweringOnlyArpIsPresentWhenOurProbeAskedForIt) {
    const auto hide = run_command(
        "echo 'table inet hide { chain input { type filter hook input priority 0; policy drop; }; }' | " +
        in_ns("sensor") + "nft -f -");
    ASSERT_EQ(hide.code, 0) << hide.err;
    auto forget = [] { run_command(in_ns("host") + "ip neigh del 192.0.2.64 dev eth0"); };
    forget();
    const Outcome ping = invoke("host", "ping_hosts", R"({"ips":["192.0.2.64"]})");
    forget();
    const Outcome report = invoke("host", "ping_device", R"({"ip":"192.0.2.64"})");
    run_command(in_ns("sensor") + "nft delete table inet hide");
    EXPECT_EQ(ping.out, R"([["192.0.2.64",true]])"
                        "\n");
    EXPECT_EQ(report.out, R"({"avg":null,"max":null,"min":null,"ok":false,"received":0,"sent":4})"
                          "\n");
}

// Many calls at once in one process, through the dispatcher: the part that
// runs inside the scanning namespace is the disabled test below, started here
// in that namespace as a process of its own.
class HomeNetworkLoad : public HomeNetworkBase {};

TEST_F(HomeNetworkLoad, TwentyScansAndAHundredChecksAtOnceGiveNoFalseAnswer) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const auto r = run_command(in_ns("host") + self +
                                  " --gtest_also_run_disabled_tests --gtest_filter=ProbeLoadInside.*");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

std::size_t entries(const char* dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
}

// Waits (boundedly) for a count to come back to what it was: late lookups and
// reaped tools let go of their descriptors a little after the last answer.
std::size_t settled_count(const char* dir, std::size_t baseline) {
    std::size_t now = entries(dir);
    for (int i = 0; i < 200 && now != baseline; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        now = entries(dir);
    }
    return now;
}

TEST(ProbeLoadInside, DISABLED_ManyCallsAtOnce) {
    const CommandTable table = make_command_table();
    Runtime runtime;
    const Dispatcher dispatcher(table, runtime);
    auto call = [&](const char* name, Json args) {
        auto answered = std::make_shared<std::promise<Answer>>();
        auto future = answered->get_future();
        dispatcher.dispatch(name, std::move(args), [answered](Answer a) { answered->set_value(std::move(a)); });
        return future;
    };
    // Present, echo-silent ones among them.
    const std::vector<std::string> live{"192.0.2.1",   "192.0.2.2",   "192.0.2.5",   "192.0.2.10",  "192.0.2.17",
                                        "192.0.2.23",  "192.0.2.30",  "192.0.2.37",  "192.0.2.42",  "192.0.2.64",
                                        "192.0.2.77",  "192.0.2.100", "192.0.2.150", "192.0.2.200", "192.0.2.254"};
    const std::vector<std::string> silent{"192.0.2.99"};
    Json ips = Json::array();
    Json expected = Json::array();
    for (const auto& a : live) ips.push_back(a), expected.push_back(Json::array({a, true}));
    for (const auto& a : silent) ips.push_back(a), expected.push_back(Json::array({a, false}));
    // Every device is listed by a scan; .99 never.
    const std::set<std::string> listed(live.begin(), live.end());

    // Warm up: the echo socket and every pool thread exist from here on.
    ASSERT_TRUE(call("ping_hosts", Json{{"ips", ips}}).get());
    ASSERT_TRUE(call("scan_network", Json::object()).get());
    std::this_thread::sleep_for(std::chrono::seconds(3));  // lookups of the warm-up scan end within 2 s
    const std::size_t fds = entries("/proc/self/fd");
    const std::size_t threads = entries("/proc/self/task");

    std::vector<std::future<Answer>> scans, checks;
    for (int i = 0; i < 20; ++i) scans.push_back(call("scan_network", Json::object()));
    for (int i = 0; i < 100; ++i) checks.push_back(call("ping_hosts", Json{{"ips", ips}}));
    for (auto& f : checks) {
        const Answer a = f.get();
        ASSERT_TRUE(a) << a.error();
        EXPECT_EQ(*a, expected);
    }
    for (auto& f : scans) {
        const Answer a = f.get();
        ASSERT_TRUE(a) << a.error();
        std::set<std::string> found;
        for (const auto& h : (*a)["hosts"]) {
            found.insert(h["ip"].get<std::string>());
            EXPECT_EQ(h["online"], true);
        }
        EXPECT_EQ(found, listed);
    }

    EXPECT_EQ(settled_count("/proc/self/fd", fds), fds);
    EXPECT_EQ(settled_count("/proc/self/task", threads), threads);
    // No child left behind, running or unreaped.
    siginfo_t child{};
    const int rc = ::waitid(P_ALL, 0, &child, WEXITED | WNOHANG | WNOWAIT);
    EXPECT_TRUE(rc == -1 && errno == ECHILD) << "a child is left: pid " << child.si_pid;
}

}  // namespace
}  // namespace zemvo
