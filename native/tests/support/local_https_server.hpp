#pragma once
#include "scoped_env.hpp"

// Test support: a local HTTPS server on 127.0.0.1 standing in for the maker's
// web server (vendor_server.mjs under node), certificates made for the run by
// a throw-away test authority, and scoped environment changes.
#include "bridge/json.hpp"
#include "program/vendor.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace zemvo::vendor_test {

namespace fs = std::filesystem;

// A new folder under the system's temporary folder, removed with its content
// at the end of the scope.
class TempDir {
public:
    explicit TempDir(const char* tag) {
        std::string pattern = (fs::temp_directory_path() / (std::string("zemvo-") + tag + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The certificates of one test process, removed when it exits.
struct Certs {
    TempDir dir{"certs"};

    Certs() {
        const std::string script = std::string(ZEMVO_SOURCE_DIR) + "/native/tests/support/make_test_certs.sh";
        if (std::system(("sh '" + script + "' '" + dir.path().string() + "'").c_str()) != 0)
            throw std::runtime_error("could not make test certificates (is the openssl command installed?)");
    }

    fs::path file(const std::string& name) const { return dir.path() / name; }
    fs::path ca() const { return file("ca.pem"); }
};

// Made once per test process, on first use.
inline const Certs& test_certs() {
    static const Certs certs;
    return certs;
}

using test_support::ScopedEnv;

// One server process with a fixed table of routes (see vendor_server.mjs).
class LocalHttpsServer {
public:
    // `plain`: the same server over plain http, for what may use it on the home network.
    enum class Identity { trusted, stranger, plain };

    explicit LocalHttpsServer(const Json& routes, Identity identity = Identity::trusted)
        : scheme_(identity == Identity::plain ? "http://" : "https://") {
        write_file(dir_.path() / "routes.json", routes.dump());
        std::vector<std::string> args{"node", std::string(ZEMVO_SOURCE_DIR) + "/native/tests/support/vendor_server.mjs",
                                      "--routes", (dir_.path() / "routes.json").string(), "--log", log().string()};
        if (identity == Identity::plain) {
            args.emplace_back("--plain");
        } else {
            const Certs& certs = test_certs();
            const std::string name = identity == Identity::trusted ? "server" : "stranger";
            args.insert(args.end(), {"--cert", certs.file(name + ".pem").string(), "--key",
                                     certs.file(name + ".key").string()});
        }
        start(args);
    }

    ~LocalHttpsServer() {
        ::close(lifeline_);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    LocalHttpsServer(const LocalHttpsServer&) = delete;
    LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(std::string_view path) const { return scheme_ + host() + std::string(path); }
    // The server as the code under test sees it, trusting the test authority.
    VendorServer vendor() const { return {host(), test_certs().ca().string()}; }

    // Every request received so far: method, path, headers (name, value, ...), body.
    std::vector<Json> requests() const {
        std::vector<Json> out;
        std::istringstream lines(read_file(log()));
        for (std::string line; std::getline(lines, line);) out.push_back(Json::parse(line));
        return out;
    }

private:
    fs::path log() const { return dir_.path() / "requests.jsonl"; }

    void start(const std::vector<std::string>& args) {
        int out[2];
        int in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        // The server's stdin stays open as long as this process lives (see vendor_server.mjs).
        lifeline_ = in[1];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int rc = ::posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(in[0]);
        if (rc != 0) {
            ::close(out[0]);
            throw std::runtime_error("could not start node");
        }
        // The first line is the port; give node a generous while to start.
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 20000) == 1) {
            char buf[64];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        port_ = std::atoi(line.c_str());
        if (port_ <= 0) throw std::runtime_error("the test server did not start: " + line);
    }

    std::string scheme_;
    TempDir dir_{"server"};
    pid_t pid_ = -1;
    int port_ = 0;
    int lifeline_ = -1;
};

inline std::string lower_ascii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A logged request's header names, lower-cased.
inline std::set<std::string> header_names(const Json& request) {
    std::set<std::string> names;
    const auto& h = request["headers"];
    for (std::size_t i = 0; i < h.size(); i += 2) names.insert(lower_ascii(h[i].get<std::string>()));
    return names;
}

// The value of a logged request's header, its name matched in any case;
// "<absent>" when the request has none of that name.
inline std::string header(const Json& request, std::string_view name) {
    const auto& h = request["headers"];
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) {
        if (lower_ascii(h[i].get<std::string>()) == name) return h[i + 1].get<std::string>();
    }
    return "<absent>";
}

}  // namespace zemvo::vendor_test
