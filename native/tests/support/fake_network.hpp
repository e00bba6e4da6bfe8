#pragma once
// The fake home network of tests/netns, as the tests that run commands inside
// it bring it up, reach into it and take it down. Needs ZEMVO_SOURCE_DIR and
// ZEMVO_SLOW_ECHO from the build.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace zemvo::test_net {

struct CommandOutcome {
    int code;
    std::string out, err;
};

inline std::string read_whole_file(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a shell command line of fixed words and JSON (which holds no single
// quote) and keeps its exit code and both outputs.
inline CommandOutcome run_command(const std::string& command) {
    static std::atomic<int> serial{0};
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() /
        ("zemvo-netns-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    const int status = std::system((command + " >" + base.string() + ".out 2>" + base.string() + ".err").c_str());
    CommandOutcome r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_whole_file(base.string() + ".out"),
                     read_whole_file(base.string() + ".err")};
    std::filesystem::remove(base.string() + ".out");
    std::filesystem::remove(base.string() + ".err");
    return r;
}

// One suite's network, named by `id` so that suites never meet. After
// bring_up, either the network is up, or skip_reason says why it cannot be
// made here (a test skips), or failure says what went wrong (a test fails).
struct FakeNetwork {
    std::string id, skip_reason, failure;

    // `variant`: "" (the home network), "tunnel" (the same with a tun default
    // route and a bridge on the scanning host), or "wide" (the /22 network of
    // tests/netns/up-wide).
    void bring_up(std::string network_id, const std::string& variant = "") {
        id = std::move(network_id);
        const std::string netns = std::string(ZEMVO_SOURCE_DIR) + "/tests/netns/";
        const CommandOutcome up = run_command(variant == "wide" ? netns + "up-wide " + id
                                                                : netns + "up " + id + " " + ZEMVO_SLOW_ECHO + " " + variant);
        if (up.code == 77) {
            skip_reason = "the fake home network needs network namespaces, which cannot be created here: " + up.err;
        } else if (up.code != 0) {
            failure = "tests/netns/up failed (" + std::to_string(up.code) + "): " + up.err;
        }
    }
    bool up() const { return skip_reason.empty() && failure.empty(); }
    void take_down() const { run_command(std::string(ZEMVO_SOURCE_DIR) + "/tests/netns/down " + id); }

    std::string ns(const std::string& role) const { return "zemvo-" + id + "-" + role; }
    std::string in_ns(const std::string& role) const { return "ip netns exec " + ns(role) + " "; }
};

}  // namespace zemvo::test_net
