#pragma once
#include "scoped_env.hpp"

// Test support for the device actions: a recording stand-in for the process
// starter, temporary folders, stand-in programs that write down their
// arguments, and running code or programs in a child process.
#include "actions/launcher.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <expected>
#include <stdexcept>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zemvo::test_support {

namespace fs = std::filesystem;

inline const std::string not_found_text = "No such file or directory (os error 2)";

// Knows a set of installed programs (found as /stand-in/NAME); starting one
// listed as broken fails. Every lookup and every start is written down. A
// found path named in real resolves to that path (a link), others to
// themselves; a started session leaves its mark unless session_runs is false.
struct RecordingLauncher {
    std::set<std::string> installed;
    std::set<std::string> broken;
    std::map<std::string, std::string> real;
    bool session_runs = true;
    std::vector<std::string> looked_up;
    std::vector<platform::ProgramCall> tried;  // program: the full path
    int waits = 0;

    actions::Launcher launcher() {
        return {
            [this](std::string_view program) -> std::expected<std::string, std::string> {
                looked_up.emplace_back(program);
                if (!installed.contains(std::string(program))) return std::unexpected(not_found_text);
                return "/stand-in/" + std::string(program);
            },
            [this](const std::string& path, const std::vector<std::string>& args) -> std::expected<void, std::string> {
                tried.push_back({path, args});
                if (broken.contains(fs::path(path).filename().string())) {
                    return std::unexpected(std::string("Exec format error (os error 8)"));
                }
                return {};
            },
            [this](const std::string& path) {
                const auto it = real.find(path);
                return it == real.end() ? path : it->second;
            },
            [this](const platform::SessionMark&) {
                ++waits;
                return session_runs;
            },
        };
    }
};


class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "zemvo-actions-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        // Read-only folders left by a test must not keep their content.
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

inline void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::optional<std::string> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An executable script at folder/name that writes its arguments, each ended by
// a NUL byte, to out (whole, by renaming a finished file into place) and
// exits. It uses only shell built-ins and absolute paths, so it runs with any PATH.
inline fs::path make_stand_in(const fs::path& folder, const std::string& name, const fs::path& out) {
    const fs::path script = folder / name;
    write_bytes(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + out.string() +
                            ".part' && /bin/mv '" + out.string() + ".part' '" + out.string() + "'\n");
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    return script;
}

inline std::vector<std::string> split_nul(const std::string& bytes) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
        parts.push_back(bytes.substr(start, end - start));
    }
    return parts;
}

// The arguments a detached stand-in wrote down; it runs on its own, so wait
// (a bounded wait, for slow machines) until its file appears.
inline std::optional<std::vector<std::string>> wait_for_arguments(const fs::path& out) {
    for (int i = 0; i < 1000; ++i) {
        if (auto bytes = read_bytes(out)) return split_nul(*bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

struct Finished {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs a program with exactly the environment env and waits for it.
inline Finished run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    char out_name[] = "/tmp/zemvo-out-XXXXXX";
    char err_name[] = "/tmp/zemvo-err-XXXXXX";
    const int out_fd = ::mkstemp(out_name);
    const int err_fd = ::mkstemp(err_name);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(out_fd, 1);
        ::dup2(err_fd, 2);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(126);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out_fd);
    ::close(err_fd);
    Finished f{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_bytes(out_name).value_or(""),
               read_bytes(err_name).value_or("")};
    ::unlink(out_name);
    ::unlink(err_name);
    return f;
}

// The user the permission tests run as: root passes every permission check,
// so under root they drop to nobody.
inline constexpr uid_t nobody = 65534;

inline bool is_root() { return ::geteuid() == 0; }

// Gives the folder (and what is in it) to the user the child code runs as.
inline void hand_over(const fs::path& path) {
    if (!is_root()) return;
    if (::chown(path.c_str(), nobody, nobody) != 0) throw std::runtime_error("chown failed");
    if (fs::is_directory(path)) {
        for (const auto& e : fs::recursive_directory_iterator(path)) {
            if (::lchown(e.path().c_str(), nobody, nobody) != 0) throw std::runtime_error("chown failed");
        }
    }
}

// Runs fn in a forked child (under nobody when this process is root, if
// unprivileged) and gives back the text it returned. Keeps process-wide
// changes a test makes there (limits, signal handling, user) out of this process.
inline std::string in_child(bool unprivileged, const std::function<std::string()>& fn) {
    int pipe_fd[2];
    if (::pipe(pipe_fd) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fd[0]);
        if (unprivileged && is_root()) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
                ::setresuid(nobody, nobody, nobody) != 0) {
                ::_exit(3);
            }
        }
        const std::string text = fn();
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(pipe_fd[1], text.data() + done, text.size() - done);
            if (n <= 0) ::_exit(4);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipe_fd[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipe_fd[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return text;
}

}  // namespace zemvo::test_support
