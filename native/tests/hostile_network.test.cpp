// The fake home network of tests/netns with a hostile device on it
// (tests/netns/hostile.py, raw sockets in its own namespace): it forges echo
// replies and ICMP errors, floods the scanner with errors, answers names
// slowly, plants neighbour rows, forges other devices' mDNS, NetBIOS and SSDP
// answers, serves descriptions that never end, and the scanner's hosts file
// names devices with control characters and with addresses. Each test starts the device
// with the part it plays, runs the commands through the real dispatcher
// (zemvo-invoke) inside the scanning host's namespace, on the datagram and on
// the raw echo path, and stops it. Nothing here reaches a real network.
#include "bridge/json.hpp"

#include "support/fake_network.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace zemvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test_net::run_command;
using Outcome = test_net::CommandOutcome;

fs::path scratch(const std::string& what) {
    static std::atomic<int> serial{0};
    return fs::temp_directory_path() /
           ("zemvo-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + "-" + what);
}


std::string ip(int octet) { return "192.0.2." + std::to_string(octet); }

std::vector<int> octets(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

Json addresses(const std::vector<int>& list) {
    Json a = Json::array();
    for (int o : list) a.push_back(ip(o));
    return a;
}

// Who plays what on the hostile device's side of the network.
constexpr int hostile = 3;
// Addresses no device of the layout holds: two holders of one address (the
// layout's pc is .30) would each answer for it, as whichever ARP reply came
// first and was kept for the rest of the suite.
constexpr int bad_sum = 250, victim = 31, flooder = 32;
constexpr int escape_name = 41, address_name = 43, long_name = 44;
// The honest devices of tests/netns/layout.sh that answer echoes, and this computer.
const std::vector<int> honest{1, 2, 5, 10, 17, 23, 64, 100, 150, 200, 254};
// More live devices, held by the hostile device and answered honestly by its
// kernel (.37 is the layout's camera).
const std::vector<int> also_live{33, 34, 35, 36, 38, 39, 40, escape_name};
// Addresses nobody holds, which the hostile device answers for.
const std::vector<int> absent{4, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29};
// 143 devices (held by the hostile device) whose names come slowly.
std::vector<int> slow_named() {
    std::vector<int> v;
    for (int o = 101; o <= 245; ++o) {
        if (o != 150 && o != 200) v.push_back(o);
    }
    return v;
}

class HostileNetwork : public ::testing::TestWithParam<const char*> {
protected:
    static inline test_net::FakeNetwork net;

    static std::string ns(const std::string& role) { return net.ns(role); }
    static std::string in_ns(const std::string& role) { return net.in_ns(role); }

    static void SetUpTestSuite() {
        net.bring_up("x" + std::to_string(::getpid()));
        if (!net.up()) return;
        // The hostile device: one port on the bridge, many addresses, and
        // the kernel's own echo replies withheld where the device answers
        // for itself.
        std::string script = "set -e\n"
                             "ip netns add " + ns("hostile") + "\n"
                             "ip -n " + ns("hostile") + " link set lo up\n"
                             "ip -n " + ns("lan") + " link add px type veth peer name eth0 netns " + ns("hostile") + "\n"
                             "ip -n " + ns("lan") + " link set px master br0 up\n"
                             "ip -n " + ns("hostile") + " link set eth0 address 02:66:00:00:00:03\n"
                             "ip -n " + ns("hostile") + " link set eth0 up\n";
        std::vector<int> held{hostile, bad_sum, victim, flooder, address_name, long_name};
        held.insert(held.end(), also_live.begin(), also_live.end());
        for (int o : slow_named()) held.push_back(o);
        for (int o : held) script += "ip -n " + ns("hostile") + " addr add " + ip(o) + "/24 dev eth0\n";
        script += in_ns("hostile") + "nft -f - <<'EOF'\ntable inet zemvo { chain input { type filter hook input "
                  "priority 0; policy accept; ip daddr { " + ip(bad_sum) + ", " + ip(victim) + ", " + ip(flooder) +
                  " } icmp type echo-request drop; }; }\nEOF\n";
        // The scanning host asks the hostile device for names, and its hosts
        // file holds names no device should be shown by.
        const std::string etc = "/etc/netns/" + ns("host");
        script += "printf 'nameserver " + ip(hostile) + "\\n' >" + etc + "/resolv.conf\n";
        script += "printf '" + ip(escape_name) + " evil\\033[2J\\007na\\177me\\302\\205.lan\\n" + ip(address_name) + " " +
                  ip(1) + "\\n" + ip(long_name) + " " + std::string(70, 'a') + ".lan\\n' >>" + etc + "/hosts\n";
        const fs::path file = scratch("setup.sh");
        std::ofstream(file) << script;
        const Outcome r = run_command("bash " + file.string());
        fs::remove(file);
        if (r.code != 0) net.failure = "setting up the hostile device failed: " + r.err;
    }
    static void TearDownTestSuite() {
        if (net.skip_reason.empty()) net.take_down();
    }

    void SetUp() override {
        if (!net.skip_reason.empty()) GTEST_SKIP() << net.skip_reason;
        ASSERT_EQ(net.failure, "");
        const bool datagram = std::string(GetParam()) == "datagram";
        const Outcome r = run_command(in_ns("host") + "sysctl -qw net.ipv4.ping_group_range='" +
                                      (datagram ? "0 2147483647" : "1 0") + "'");
        ASSERT_EQ(r.code, 0) << r.err;
    }
    void TearDown() override { stop_device(); }

    // Starts the hostile device with `parts` (see hostile.py) and waits until
    // it listens.
    void start_device(Json parts) {
        parts["scanner"] = ip(23);
        parts["router"] = ip(1);
        parts["own"] = ip(hostile);
        parts["interface"] = "eth0";
        config_ = scratch("hostile.json");
        std::ofstream(config_) << parts.dump();
        log_ = scratch("hostile.log");
        const Outcome r = run_command(in_ns("hostile") + "python3 " + ZEMVO_SOURCE_DIR + "/tests/netns/hostile.py " +
                                      config_.string() + " >" + log_.string() + " 2>&1 & echo $!");
        ASSERT_EQ(r.code, 0) << r.err;
        pid_ = std::stoi(r.out);
        for (int i = 0; i < 600 && test_net::read_whole_file(log_).find("ready") == std::string::npos; ++i) std::this_thread::sleep_for(50ms);
        ASSERT_NE(test_net::read_whole_file(log_).find("ready"), std::string::npos) << test_net::read_whole_file(log_);
    }
    void stop_device() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        pid_ = 0;
        if (!config_.empty()) fs::remove(config_);
        if (!log_.empty()) fs::remove(log_);
    }

    Json invoke(const std::string& name, const Json& args = Json::object()) {
        const Outcome r = run_command(in_ns("host") + "env ZEMVO_INVOKE_ECHO_PATHS='datagram raw' " + ZEMVO_INVOKE +
                                      " " + name + " '" + args.dump() + "'");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find(std::string("echo path: ") + GetParam()), std::string::npos) << r.err;
        return r.code == 0 ? Json::parse(r.out) : Json();
    }

    static Json pairs(const std::vector<int>& list, bool answered) {
        Json p = Json::array();
        for (int o : list) p.push_back(Json::array({ip(o), answered}));
        return p;
    }

private:
    int pid_ = 0;
    fs::path config_, log_;
};

INSTANTIATE_TEST_SUITE_P(EchoPaths, HostileNetwork, ::testing::Values("datagram", "raw"),
                         [](const auto& path) { return std::string(path.param); });

TEST_P(HostileNetwork, ForgedEchoRepliesForAbsentAddressesAreNotBelieved) {
    start_device(Json{{"forge", addresses(absent)}});
    // Each call pings the hostile device before the absent addresses: it
    // learns the identifier, the numbering and the payload, and answers every
    // ARP request for an absent address with replies "from" it.
    std::vector<int> check{hostile};
    check.insert(check.end(), absent.begin(), absent.end());
    Json expected = pairs({hostile}, true);
    for (const auto& p : pairs(absent, false)) expected.push_back(p);
    EXPECT_EQ(invoke("ping_hosts", Json{{"ips", addresses(check)}}), expected);

    const Json scan = invoke("scan_network");
    std::set<std::string> listed;
    for (const auto& h : scan["hosts"]) listed.insert(h["ip"].get<std::string>());
    std::size_t believed = 0;
    for (int o : absent) believed += listed.contains(ip(o)) ? 1 : 0;
    EXPECT_EQ(believed, 0u) << "absent addresses listed by the scan";
    EXPECT_TRUE(listed.contains(ip(hostile)));
    std::cout << "[ figures  ] " << GetParam() << ": scan listed " << believed << " of " << absent.size()
              << " absent addresses\n";
}

TEST_P(HostileNetwork, AReplyWithABadChecksumIsNoReply) {
    start_device(Json{{"bad_sum", ip(bad_sum)}});
    // Its kernel answers ARP for it, and that answer alone makes it present;
    // its replies, each with a checksum that does not add up, are no echoes.
    EXPECT_EQ(invoke("ping_hosts", Json{{"ips", addresses({bad_sum, hostile})}}),
              Json::array({Json::array({ip(bad_sum), true}), Json::array({ip(hostile), true})}));
    const Json report = invoke("ping_device", Json{{"ip", ip(bad_sum)}});
    EXPECT_EQ(report["received"], 0) << report;
}

TEST_P(HostileNetwork, ForgedUnreachableAndTimeExceededDoNotSilenceALiveDevice) {
    start_device(Json{{"victim", ip(victim)}});
    // The victim answers within 100 ms; before that, errors about it arrive
    // "from the router" with the identifier and the numbers the attacker
    // learned from its own echo.
    EXPECT_EQ(invoke("ping_hosts", Json{{"ips", addresses({hostile, victim})}}),
              Json::parse(R"([["192.0.2.3",true],["192.0.2.31",true]])"));
    const Json report = invoke("ping_device", Json{{"ip", ip(victim)}});
    EXPECT_EQ(report["received"], 4) << report;
}

TEST_P(HostileNetwork, AFloodOfPortUnreachableErrorsLosesNoAddress) {
    start_device(Json{{"flood", ip(flooder)}, {"flood_program", ZEMVO_ICMP_FLOOD}});
    // Every echo to the flooder starts a flood of errors about the scanner's
    // own socket, which the kernel leaves pending on it; every address asked
    // about must still get its pair, and the live ones their "yes".
    std::vector<int> live{flooder};
    live.insert(live.end(), honest.begin(), honest.end());
    live.insert(live.end(), also_live.begin(), also_live.end());
    live.push_back(hostile);
    ASSERT_EQ(live.size(), 21u);
    EXPECT_EQ(invoke("ping_hosts", Json{{"ips", addresses(live)}}), pairs(live, true));
    const Json report = invoke("ping_device", Json{{"ip", ip(flooder)}});
    EXPECT_EQ(report["received"], 4) << report;

    const Json scan = invoke("scan_network");
    std::set<std::string> listed;
    for (const auto& h : scan["hosts"]) listed.insert(h["ip"].get<std::string>());
    for (int o : live) EXPECT_TRUE(listed.contains(ip(o))) << ip(o) << " left out";
}

TEST_P(HostileNetwork, EverySlowNameWithinTheWindowIsKept) {
    // 143 live devices whose reverse names each take 1.2 s: every lookup
    // starts at once, so every name is in within the two seconds.
    const std::vector<int> slow = slow_named();
    ASSERT_EQ(slow.size(), 143u);
    start_device(Json{{"names", addresses(slow)}, {"name_delay", 1.2}});
    const auto began = std::chrono::steady_clock::now();
    const Json scan = invoke("scan_network");
    const auto took = std::chrono::steady_clock::now() - began;
    std::size_t named = 0;
    for (const auto& h : scan["hosts"]) {
        const std::string address = h["ip"];
        const std::string expected = "dev-" + address.substr(address.rfind('.') + 1) + ".lan";
        if (h["hostname"] == expected) ++named;
    }
    EXPECT_EQ(named, 143u);
    std::cout << "[ figures  ] " << GetParam() << ": " << named << " of 143 slow names kept; scan took "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

TEST_P(HostileNetwork, NeighbourRowsOfNoDeviceAndOfDepartedDevicesAreNotOnline) {
    // Rows planted in the scanner's neighbour table by ARP requests "from"
    // addresses nobody holds, with made-up hardware addresses: still listed,
    // as they are in the table, but not online.
    Json plant = Json::array();
    std::vector<int> departed;
    for (int o : octets(45, 63)) departed.push_back(o);
    for (int o : octets(65, 76)) departed.push_back(o);
    for (int o : octets(78, 98)) departed.push_back(o);
    for (int o : departed) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "02:ba:d0:00:00:%02x", o);
        plant.push_back(Json::array({ip(o), mac}));
    }
    start_device(Json{{"plant", plant}});
    // Rows with group or zero hardware addresses name no device at all. The
    // kernel takes none of them from an ARP packet, so they are written into
    // the table here, as whatever else fills it could.
    const std::vector<std::pair<int, const char*>> groups{
        {246, "33:33:00:00:00:01"}, {247, "01:80:c2:00:00:00"}, {248, "03:00:00:00:00:01"}, {249, "00:00:00:00:00:00"}};
    for (const auto& [o, mac] : groups) {
        const Outcome r = run_command("ip -n " + ns("host") + " neigh replace " + ip(o) + " lladdr " + mac +
                                      " nud permanent dev eth0");
        ASSERT_EQ(r.code, 0) << r.err;
    }

    const Json scan = invoke("scan_network");
    std::set<std::string> online, offline;
    for (const auto& h : scan["hosts"]) (h["online"] == true ? online : offline).insert(h["ip"].get<std::string>());
    std::size_t listed_offline = 0;
    for (int o : departed) {
        EXPECT_FALSE(online.contains(ip(o))) << ip(o) << " listed online";
        listed_offline += offline.contains(ip(o)) ? 1 : 0;
    }
    for (const auto& [o, mac] : groups) {
        EXPECT_FALSE(online.contains(ip(o)) || offline.contains(ip(o))) << ip(o) << " with " << mac << " listed";
    }
    // Every real device is still online, and the planted rows were read.
    for (int o : honest) EXPECT_TRUE(online.contains(ip(o))) << ip(o);
    EXPECT_GT(listed_offline, 0u) << "no planted row was in the table";
    std::cout << "[ figures  ] " << GetParam() << ": " << listed_offline << " of " << departed.size()
              << " planted rows listed offline, " << online.size() << " hosts online\n";
    for (const auto& [o, mac] : groups) run_command("ip -n " + ns("host") + " neigh del " + ip(o) + " dev eth0");
}

TEST_P(HostileNetwork, NamesFromTheHostsFileAreCleanedAndAddressesAreNoNames) {
    start_device(Json::object());
    const Json scan = invoke("scan_network");
    std::map<std::string, std::string> names;
    for (const auto& h : scan["hosts"]) names[h["ip"]] = h["hostname"];
    EXPECT_EQ(names[ip(escape_name)], "evil[2Jname.lan");
    EXPECT_EQ(names[ip(address_name)], "");
    EXPECT_EQ(names[ip(long_name)], std::string(63, 'a') + ".lan");
    EXPECT_EQ(names[ip(1)], "router.lan");
}

std::map<std::string, Json> by_address(const Json& scan) {
    std::map<std::string, Json> hosts;
    for (const auto& h : scan["hosts"]) hosts[h["ip"].get<std::string>()] = h;
    return hosts;
}

// The tv (.150) and the printer (.5) of the layout tell about themselves;
// the pc (.30) answers NetBIOS.
constexpr int printer = 5, pc = 30, tv = 150;

TEST_P(HostileNetwork, ForgedMdnsAnswersGiveAnotherDeviceNeitherNameNorKind) {
    // Every mDNS question about the tv or the printer that goes to the group
    // is answered at once "from" that device, with the question's id, naming
    // it forged-N and giving it a printer's service.
    start_device(Json{{"mdns_forge", addresses({tv, printer})}});
    auto hosts = by_address(invoke("scan_network"));
    EXPECT_EQ(hosts[ip(tv)]["hostname"], "Living Room TV") << hosts[ip(tv)];
    EXPECT_EQ(hosts[ip(tv)]["kind"], "tv") << hosts[ip(tv)];
    EXPECT_EQ(hosts[ip(printer)]["hostname"], "office-printer") << hosts[ip(printer)];
    EXPECT_EQ(hosts[ip(printer)]["model"], "Brother HL-L2350DW") << hosts[ip(printer)];
}

TEST_P(HostileNetwork, ForgedNetbiosAnswersDoNotNameAnotherDevice) {
    // The NetBIOS question to the hostile device shows it the scanner's id
    // and port; it sprays answers "from" the pc to the ports and ids near them.
    start_device(Json{{"netbios_forge", addresses({pc})}});
    auto hosts = by_address(invoke("scan_network"));
    EXPECT_EQ(hosts[ip(pc)]["hostname"], "DESKTOP-7QX2") << hosts[ip(pc)];
    for (const auto& [address, h] : hosts) EXPECT_NE(h["hostname"], "FORGED") << address;
}

TEST_P(HostileNetwork, SsdpAnswersDescribeOnlyTheirSenderAndEndlessDescriptionsAreCut) {
    // A listener on the scanner itself, on every address it has (loopback,
    // its second network, its own): a location there must never be fetched.
    const fs::path log = scratch("fetched.log"), script = scratch("listen.py");
    std::ofstream(script) << "import socket\ns = socket.socket()\ns.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
                             "s.bind(('0.0.0.0', 8081))\ns.listen(8)\nprint('ready', flush=True)\n"
                             "while True:\n    c, a = s.accept()\n    print('fetched by', a, flush=True)\n    c.close()\n";
    const Outcome listener = run_command(in_ns("host") + "python3 " + script.string() + " >" + log.string() +
                                         " 2>&1 & echo $!");
    ASSERT_EQ(listener.code, 0) << listener.err;
    for (int i = 0; i < 100 && test_net::read_whole_file(log).find("ready") == std::string::npos; ++i) {
        std::this_thread::sleep_for(50ms);
    }
    // A listener that never came up would see no fetch whatever the scan did.
    const bool listens = test_net::read_whole_file(log).find("ready") != std::string::npos;
    if (!listens) ::kill(std::stoi(listener.out), SIGKILL);
    ASSERT_TRUE(listens) << test_net::read_whole_file(log);
    // The hostile device answers each search first "from" the tv with
    // locations where nothing listens, then from itself with locations at
    // loopback, outside the subnet, at the scanner and at the tv; then with
    // its own descriptions: one whole but never closed (.3), one trickled a
    // byte each 100 ms (.33), one far over any cap (.34).
    start_device(Json{{"ssdp_forge", true},
                      {"ssdp_victim", ip(tv)},
                      {"descriptions", Json{{ip(hostile), "keep-open"}, {ip(33), "trickle"}, {ip(34), "huge"}}}});
    const auto began = std::chrono::steady_clock::now();
    auto hosts = by_address(invoke("scan_network"));
    const auto took = std::chrono::steady_clock::now() - began;
    ::kill(std::stoi(listener.out), SIGKILL);
    const std::string fetched = test_net::read_whole_file(log);
    fs::remove(log);
    fs::remove(script);
    EXPECT_EQ(fetched.find("fetched by"), std::string::npos) << fetched;
    EXPECT_EQ(hosts[ip(tv)]["hostname"], "Living Room TV") << hosts[ip(tv)];
    EXPECT_EQ(hosts[ip(tv)]["kind"], "tv") << hosts[ip(tv)];
    EXPECT_EQ(hosts[ip(hostile)]["hostname"], "Keeps Open 3") << hosts[ip(hostile)];
    EXPECT_EQ(hosts[ip(hostile)]["model"], "Open 3") << hosts[ip(hostile)];
    for (int o : {33, 34}) EXPECT_EQ(hosts[ip(o)]["model"], "") << hosts[ip(o)];
    std::cout << "[ figures  ] " << GetParam() << ": scan with forged SSDP answers and endless descriptions took "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

}  // namespace
}  // namespace zemvo
