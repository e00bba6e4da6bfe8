#include "platform/launch.hpp"
#include "platform/own_environment.hpp"
#include "platform/posix/starting_limit.hpp"

#include "platform/system_error.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <algorithm>
#include <utility>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


namespace zemvo::platform {

namespace {

// A regular file this process may execute.
int check_executable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EACCES;
    if (::access(path.c_str(), X_OK) != 0) return errno;
    return 0;
}

// No descriptor of this program (the page's bridge, a scan's pipes) may leak
// into the browser or terminal. close_range marks them all at once; kernels
// before 5.11 refuse it, and then each is closed in turn up to `highest`, the
// most this process may hold. `keep` (already close-on-exec) stays open.
// Runs between fork and exec: system calls only.
void close_inherited_descriptors(int keep, rlim_t highest) {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    for (rlim_t fd = 3; fd < highest; ++fd) {
        if (static_cast<int>(fd) != keep) ::close(static_cast<int>(fd));
    }
}

}  // namespace

std::expected<std::string, std::string> find_program_in(std::string_view name, std::string_view search_path) {
    if (name.empty()) return std::unexpected(system_error_text(ENOENT));
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        if (const int err = check_executable(path)) return std::unexpected(system_error_text(err));
        return path;
    }
    // Same reading of PATH as execvp: folders split at ":", an empty one meaning
    // the current folder.
    std::size_t start = 0;
    while (start <= search_path.size()) {
        std::size_t end = search_path.find(':', start);
        if (end == std::string_view::npos) end = search_path.size();
        const std::string_view folder = search_path.substr(start, end - start);
        std::string path = folder.empty() ? std::string(".") : std::string(folder);
        path += '/';
        path += name;
        if (check_executable(path) == 0) return path;
        start = end + 1;
    }
    return std::unexpected(system_error_text(ENOENT));
}

std::expected<std::string, std::string> find_program(std::string_view name) {
    const char* path = std::getenv("PATH");
    return find_program_in(name, path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
}

std::expected<void, std::string> start_detached(const std::string& path, const std::vector<std::string>& args) {
    // Everything the children need is built here: between fork and exec only
    // async-signal-safe calls are allowed, as other threads may hold locks.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> env = user_environment();
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful exec
    // closes it (close-on-exec), so end of file means "started".
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(last_system_error_text());
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) limit = {1024, 1024};
    const rlim_t highest = limit.rlim_cur == RLIM_INFINITY ? 1u << 20 : limit.rlim_cur;
    // The program gets the soft limit this one started with, not the raised one.
    rlimit theirs = limit;
    if (const rlim_t start = starting_descriptor_soft_limit(); start != 0 && start < theirs.rlim_cur) theirs.rlim_cur = start;

    // Double fork: the program is re-parented at once, so it never waits as a
    // zombie for this process to reap it, and a new session keeps it alive when
    // the terminal this program was started from goes away.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t program = ::fork();
        if (program != 0) {
            if (program < 0) {
                const int err = errno;
                (void)!::write(report[1], &err, sizeof err);
            }
            ::_exit(0);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &dfl, nullptr);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        close_inherited_descriptors(report[1], highest);
        ::setrlimit(RLIMIT_NOFILE, &theirs);
        ::execve(path.c_str(), argv.data(), envp.data());
        const int err = errno;
        (void)!::write(report[1], &err, sizeof err);
        ::_exit(127);
    }
    ::close(report[1]);
    if (middle < 0) {
        const int err = errno;
        ::close(report[0]);
        return std::unexpected(system_error_text(err));
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof err)) return std::unexpected(system_error_text(err));
    return {};
}

std::expected<SessionMark, std::string> SessionMark::create() {
    // The user's own runtime folder where there is one; a folder of its own in
    // either case, so no other user can leave the mark.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime != nullptr && runtime[0] == '/' ? runtime : "/tmp";
    folder += "/zemvo-session-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) return std::unexpected(last_system_error_text());
    std::string file = folder + "/started";
    return SessionMark(std::move(folder), std::move(file));
}

SessionMark::SessionMark(SessionMark&& other) noexcept
    : folder_(std::exchange(other.folder_, {})), file_(std::exchange(other.file_, {})) {}

SessionMark::~SessionMark() {
    if (folder_.empty()) return;
    ::unlink(file_.c_str());
    ::rmdir(folder_.c_str());
}

bool SessionMark::wait(std::chrono::milliseconds limit) const {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    auto there = [this] { return ::access(file_.c_str(), F_OK) == 0; };
    // Woken by the folder's changes where the system reports them, else by a
    // short tick.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    int watching = watch;
    if (watch >= 0 && ::inotify_add_watch(watch, folder_.c_str(), IN_CREATE | IN_MOVED_TO) < 0) watching = -1;
    bool found = there();
    while (!found) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd p{watching, POLLIN, 0};
        const long timeout = watching >= 0 ? left.count() : std::min<long>(left.count(), 20);
        if (::poll(&p, 1, static_cast<int>(timeout)) > 0) {
            char events[4096];
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
        found = there();
    }
    if (watch >= 0) ::close(watch);
    return found;
}

}  // namespace zemvo::platform
