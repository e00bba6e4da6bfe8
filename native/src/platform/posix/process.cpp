#include "platform/process.hpp"

#include "platform/own_environment.hpp"
#include "platform/pipe_drain.hpp"
#include "platform/posix/unique_fd.hpp"

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zemvo::platform {
namespace {

using namespace std::chrono_literals;
using namespace asio::experimental::awaitable_operators;
using Pipe = asio::posix::stream_descriptor;


// A started tool until it is reaped. Dropping it unreaped kills the tool's
// whole process group and reaps it on the spot: after SIGKILL that wait is
// short, and it is the only way to leave no zombie when the task is destroyed.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (reaped_) return;
        kill_group();
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }

    pid_t pid() const { return pid_; }

    // The tool leads its own process group, so this also ends what it started.
    // Only while the leader is unreaped does the group id surely still name it.
    void kill_group() const {
        if (!reaped_) ::kill(-pid_, SIGKILL);
    }

    bool try_reap() {
        if (reaped_) return true;
        const pid_t r = ::waitpid(pid_, nullptr, WNOHANG);
        if (r == pid_ || (r < 0 && errno == ECHILD)) reaped_ = true;
        return reaped_;
    }

private:
    pid_t pid_;
    bool reaped_ = false;
};

struct Started {
    pid_t pid;
    UniqueFd out;
    UniqueFd err;
};

// The user's environment with LC_ALL=C: the readers look for fixed ASCII
// words, and under a locale with a decimal comma iputils reads "-W 0.5" as 0,
// which means wait forever.
std::vector<std::string> child_environment() {
    std::vector<std::string> env = user_environment();
    std::erase_if(env, [](const std::string& e) { return e.starts_with("LC_ALL="); });
    env.emplace_back("LC_ALL=C");
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

std::optional<Started> start(const ToolCall& call) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    UniqueFd out_r(out[0]), out_w(out[1]);
    if (::pipe2(err, O_CLOEXEC) != 0) return std::nullopt;
    UniqueFd err_r(err[0]), err_w(err[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_w.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, err_w.get(), 2);
    // Whatever else this process has open (other tools' pipes, sockets) stays here.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // Runtime threads block every signal; the tool must start with a clean mask
    // and default handlers, in a process group of its own.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> argv_texts{call.program};
    argv_texts.insert(argv_texts.end(), call.args.begin(), call.args.end());
    auto argv = pointers(argv_texts);
    auto env_texts = child_environment();
    auto envp = pointers(env_texts);

    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, call.program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return std::nullopt;
    return Started{pid, std::move(out_r), std::move(err_r)};
}

// A descriptor that becomes readable when the process exits; -1 where the
// kernel has no pidfd_open, and the exit is then polled.
int exit_descriptor(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

asio::awaitable<void> reap(Child& child, std::optional<Pipe>& exit_fd) {
    if (exit_fd) {
        asio::error_code ec;
        co_await exit_fd->async_wait(Pipe::wait_read, asio::redirect_error(asio::use_awaitable, ec));
    }
    asio::steady_timer tick(co_await asio::this_coro::executor);
    while (!child.try_reap()) {
        tick.expires_after(10ms);
        co_await tick.async_wait(asio::use_awaitable);
    }
}

}  // namespace

asio::awaitable<std::optional<std::string>> capture_output_until(ToolCall call, ToolDeadline deadline) {
    auto started = start(call);
    if (!started) co_return std::nullopt;
    Child child(started->pid);

    auto ex = co_await asio::this_coro::executor;
    std::optional<Pipe> exit_fd;
    if (const int fd = exit_descriptor(child.pid()); fd >= 0) exit_fd.emplace(ex, fd);
    Pipe out(ex, started->out.release());
    Pipe err(ex, started->err.release());
    asio::steady_timer timer(ex, deadline);

    std::string output, discarded;
    bool failed = false;
    auto finished = co_await ((drain_pipe(out, output, failed) && drain_pipe(err, discarded, failed) && reap(child, exit_fd)) ||
                              timer.async_wait(asio::use_awaitable));
    if (finished.index() == 1) {
        child.kill_group();
        co_await reap(child, exit_fd);
        co_return std::nullopt;
    }
    if (failed) co_return std::nullopt;
    co_return output;
}

}  // namespace zemvo::platform
