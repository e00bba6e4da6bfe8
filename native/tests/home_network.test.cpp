// scan_network, ping_hosts and ping_device on the fake home network of
// tests/netns, run through the real dispatcher (zemvo-invoke) inside the
// scanning host's namespace. Nothing here reaches a real network.
#include "bridge/json.hpp"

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

namespace zemvo {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    int code;
    std::string out, err;
};

// A command line of fixed words and JSON (which holds no single quote).
Outcome run_command(const std::string& command) {
    static std::atomic<int> serial{0};
    const fs::path base = fs::temp_directory_path() /
                          ("zemvo-home-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    const int status = std::system((command + " >" + base.string() + ".out 2>" + base.string() + ".err").c_str());
    Outcome r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(base.string() + ".out"),
          read_file(base.string() + ".err")};
    fs::remove(base.string() + ".out");
    fs::remove(base.string() + ".err");
    return r;
}

class HomeNetwork : public ::testing::Test {
protected:
    static inline std::string id, skip_reason, up_failure;

    static void SetUpTestSuite() {
        id = "t" + std::to_string(::getpid());
        const Outcome up = run_command(std::string(ZEMVO_SOURCE_DIR) + "/tests/netns/up " + id + " " + ZEMVO_SLOW_ECHO);
        if (up.code == 77) {
            skip_reason = "the fake home network needs network namespaces, which cannot be created here: " + up.err;
        } else if (up.code != 0) {
            up_failure = "tests/netns/up failed (" + std::to_string(up.code) + "): " + up.err;
        }
    }
    static void TearDownTestSuite() { run_command(std::string(ZEMVO_SOURCE_DIR) + "/tests/netns/down " + id); }

    void SetUp() override {
        if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
        ASSERT_EQ(up_failure, "");
    }

    // One call through the real dispatcher inside the namespace of `role`.
    static Outcome invoke(const std::string& role, const std::string& name, const std::string& args = "{}") {
        return run_command("ip netns exec zemvo-" + id + "-" + role + " " + ZEMVO_INVOKE + " " + name + " '" + args + "'");
    }
};

TEST_F(HomeNetwork, ScanFindsEveryDeviceWithWhatItsAddressesAndNamesTell) {
    const Outcome scan = invoke("host", "scan_network");
    ASSERT_EQ(scan.code, 0) << scan.err;
    auto host = [](const char* ip, const char* mac, const char* vendor, const char* name, bool priv, const char* link,
                   bool self) {
        return Json{{"ip", ip},         {"mac", mac},   {"vendor", vendor}, {"hostname", name},
                    {"private_mac", priv}, {"link", link}, {"is_self", self},  {"online", true}};
    };
    const Json expected{
        {"local_ip", "192.0.2.23"},
        {"subnet", "192.0.2.0/24"},
        {"gateway", "192.0.2.1"},  // metric 100 beats the second default route's 600
        {"hosts",
         {
             host("192.0.2.1", "3c:52:82:00:00:01", "", "router.lan", false, "", false),
             host("192.0.2.2", "b8:27:eb:12:34:56", "Raspberry Pi", "pi.lan", false, "", false),
             host("192.0.2.5", "00:1b:a9:00:00:05", "", "", false, "", false),
             host("192.0.2.10", "24:0a:c4:00:11:22", "Espressif", "plug.lan", false, "wifi", false),
             host("192.0.2.17", "02:5e:10:00:00:17", "", "", true, "wifi", false),
             // This computer: never in its own neighbour table.
             host("192.0.2.23", "", "", "scanner.lan", false, "", true),
             // Drops echo requests but answers ARP.
             host("192.0.2.37", "dc:a6:32:00:00:37", "Raspberry Pi", "", false, "", false),
             // Answers too late for the sweep, but is in the neighbour table.
             host("192.0.2.42", "2c:cf:67:00:00:42", "Raspberry Pi", "", false, "", false),
             // Its reverse name is its own address, which counts as none.
             host("192.0.2.64", "a4:cf:12:00:00:64", "Espressif", "", false, "wifi", false),
             host("192.0.2.100", "da:a1:19:00:11:22", "", "phone.lan", true, "wifi", false),
             host("192.0.2.150", "00:09:df:00:01:50", "", "", false, "", false),
             host("192.0.2.200", "00:11:32:00:02:00", "", "nas.lan", false, "", false),
             host("192.0.2.254", "3c:52:82:00:00:fe", "", "", false, "", false),
             // 198.51.100.9, a neighbour on the host's other interface, is not listed.
         }},
    };
    EXPECT_EQ(scan.out, to_json_text(expected) + "\n");
}

TEST_F(HomeNetwork, ScanWithoutAnyNetworkFailsBeforeRunningAnything) {
    const Outcome scan = invoke("offline", "scan_network");
    EXPECT_EQ(scan.code, 1);
    EXPECT_EQ(scan.out, "");
    EXPECT_EQ(scan.err, "Couldn't work out your local IP. Are you connected to a network?\n");
}

TEST_F(HomeNetwork, PingHostsAnswersEachEntryAsPassedInOrder) {
    const Outcome ping = invoke("host", "ping_hosts",
                            R"({"ips":["192.0.2.1","192.0.2.37","192.0.2.42","192.0.2.2","192.0.2.99","192.0.2.2",)"
                            R"("router.lan"," 192.0.2.1","192.0.2.010","192.0.2.23"]})");
    ASSERT_EQ(ping.code, 0) << ping.err;
    EXPECT_EQ(ping.out,
              R"([["192.0.2.1",true],["192.0.2.37",false],["192.0.2.42",false],["192.0.2.2",true],)"
              R"(["192.0.2.99",false],["192.0.2.2",true],["router.lan",false],[" 192.0.2.1",false],)"
              R"(["192.0.2.010",false],["192.0.2.23",true]])"
              "\n");
    const Outcome none = invoke("host", "ping_hosts", R"({"ips":[]})");
    EXPECT_EQ(none.out, "[]\n");
}

TEST_F(HomeNetwork, PingDeviceReportsCountsAndTimes) {
    // Four echoes take about four seconds each; ask all at once.
    auto ask = [](std::string ip) {
        return std::async(std::launch::async, [ip] { return invoke("host", "ping_device", R"({"ip":")" + ip + R"("})"); });
    };
    auto router = ask("192.0.2.1"), slow = ask("192.0.2.42"), silent = ask("192.0.2.37"), absent = ask("192.0.2.99"),
         refused = ask("192.0.2.300");
    const std::string no_reply = R"({"avg":null,"max":null,"min":null,"ok":false,"received":0,"sent":4})"
                                 "\n";

    for (auto* answer : {&router, &slow}) {
        const Outcome r = answer->get();
        ASSERT_EQ(r.code, 0) << r.err;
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
    EXPECT_EQ(silent.get().out, no_reply);
    EXPECT_EQ(absent.get().out, no_reply);
    EXPECT_EQ(refused.get().out, R"({"error":"That is not a valid IPv4 address.","ok":false})"
                                 "\n");
}

}  // namespace
}  // namespace zemvo
