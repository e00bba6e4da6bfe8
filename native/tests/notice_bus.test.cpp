// Notifications through a real session bus: a private dbus-daemon and the
// stand-in notification service (tests/notices), which records every call
// and clicks each notification as a user would.
#include "platform/notifier.hpp"

#include "support/scoped_env.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <glib.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zemvo {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnv;

// A program started through the shell, its first lines read; killed at the end.
struct Started {
    FILE* out = nullptr;
    pid_t pid = 0;
    std::vector<std::string> lines;

    Started(const std::string& command, int first_lines) {
        out = popen(("echo $$; exec " + command).c_str(), "r");
        if (!out) return;
        char buf[512];
        for (int i = 0; i <= first_lines && std::fgets(buf, sizeof buf, out); ++i) {
            std::string line(buf);
            while (!line.empty() && line.back() == '\n') line.pop_back();
            if (i == 0) pid = static_cast<pid_t>(std::stol(line));
            else lines.push_back(line);
        }
    }
    ~Started() {
        if (pid > 0) ::kill(pid, SIGTERM);
        if (out) pclose(out);
    }
};

std::vector<nlohmann::json> records(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(NoticeBus, ShowsOnTheSessionBusEscapesForMarkupAndReportsTheClick) {
    if (system("command -v dbus-daemon >/dev/null 2>&1") != 0) GTEST_SKIP() << "dbus-daemon is not installed";
    const fs::path dir = fs::temp_directory_path() / ("zemvo-notice-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path record = dir / "notices.jsonl";

    Started bus(std::string("dbus-daemon --nofork --print-address=1 --config-file=") + ZEMVO_SOURCE_DIR + "/tests/notices/bus.conf", 1);
    ASSERT_FALSE(bus.lines.empty()) << "no bus address";
    const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.lines[0]);
    Started service(std::string(ZEMVO_NOTICE_STAND_IN) + " " + record.string() + " --markup --click-ms 100", 1);
    ASSERT_EQ(service.lines, std::vector<std::string>{"ready"});

    int clicks = 0;
    platform::on_notification_clicked([&] { ++clicks; });
    const auto shown = platform::show_notification("New device on your network", "cam <b>&</b> at 192.168.1.44");
    ASSERT_TRUE(shown.has_value()) << shown.error();

    const auto got = records(record);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["title"], "New device on your network");
    EXPECT_EQ(got[0]["body"], "cam &lt;b&gt;&amp;&lt;/b&gt; at 192.168.1.44");
    EXPECT_EQ(got[0]["app"], "Zemvo");
    EXPECT_EQ(got[0]["actions"], nlohmann::json::array({"default", "Open Zemvo"}));

    // The click arrives on the thread that runs the default main context.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (clicks == 0 && std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(clicks, 1);
    platform::on_notification_clicked({});
    fs::remove_all(dir);
}

TEST(NoticeBus, ABodyIsEscapedWhileTheServiceHasNotSaidWhatItReadsAndItIsAskedAgain) {
    if (system("command -v dbus-daemon >/dev/null 2>&1") != 0) GTEST_SKIP() << "dbus-daemon is not installed";
    const fs::path dir = fs::temp_directory_path() / ("zemvo-notice-slow-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path record = dir / "notices.jsonl";
    Started bus(std::string("dbus-daemon --nofork --print-address=1 --config-file=") + ZEMVO_SOURCE_DIR + "/tests/notices/bus.conf", 1);
    ASSERT_FALSE(bus.lines.empty()) << "no bus address";
    const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.lines[0]);
    // A service that reads plain text, but says so only after we stopped
    // waiting the first time.
    Started service(std::string(ZEMVO_NOTICE_STAND_IN) + " " + record.string() + " --slow-first-capabilities-ms 2500", 1);
    ASSERT_EQ(service.lines, std::vector<std::string>{"ready"});

    const std::string body = "<a href=\"http://192.0.2.66/\">Click to update</a>";
    for (int i = 0; i < 2; ++i) {
        const auto shown = platform::show_notification("New device on your network", body);
        ASSERT_TRUE(shown.has_value()) << shown.error();
    }
    const auto got = records(record);
    ASSERT_EQ(got.size(), 2u);
    // Not known yet: escaped. Asked again, and known to read plain text: as it is.
    EXPECT_EQ(got[0]["body"], "&lt;a href=&quot;http://192.0.2.66/&quot;&gt;Click to update&lt;/a&gt;");
    EXPECT_EQ(got[1]["body"], body);
    fs::remove_all(dir);
}

TEST(NoticeBus, NoServiceIsAFailureTextNotAHang) {
    if (system("command -v dbus-daemon >/dev/null 2>&1") != 0) GTEST_SKIP() << "dbus-daemon is not installed";
    Started bus(std::string("dbus-daemon --nofork --print-address=1 --config-file=") + ZEMVO_SOURCE_DIR + "/tests/notices/bus.conf", 1);
    ASSERT_FALSE(bus.lines.empty()) << "no bus address";
    const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.lines[0]);
    const auto shown = platform::show_notification("t", "b");
    ASSERT_FALSE(shown.has_value());
    EXPECT_TRUE(shown.error().starts_with("Couldn't show a desktop notification: ")) << shown.error();
    // The bus's own reason, without its error name.
    EXPECT_NE(shown.error().find("org.freedesktop.Notifications"), std::string::npos) << shown.error();
    EXPECT_EQ(shown.error().find("GDBus.Error"), std::string::npos) << shown.error();
}

}  // namespace
}  // namespace zemvo
