#include "platform/descriptor_limit.hpp"
#include "platform/launch.hpp"
#include "platform/own_environment.hpp"

#include "support/actions_support.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>

namespace zemvo::platform {
namespace {

using namespace zemvo::test_support;

TEST(FindProgram, SearchesTheFoldersInOrderForAnExecutableFile) {
    TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    fs::create_directories(dir / "b" / "folder-named-like-a-program");
    make_stand_in(dir / "a", "tool", dir / "unused");
    make_stand_in(dir / "b", "tool", dir / "unused");
    make_stand_in(dir / "b", "only-in-b", dir / "unused");
    write_bytes(dir / "a" / "not-executable", "#!/bin/sh\n");
    make_stand_in(dir / "b", "not-executable", dir / "unused");
    const std::string a = (dir / "a").string(), b = (dir / "b").string();
    const std::string path = dir.path().string() + "/missing:" + a + ":" + b;

    struct Case {
        std::string name;
        std::string search_path;
        std::optional<std::string> found;  // none: not found
    };
    const std::vector<Case> cases{
        {"tool", path, a + "/tool"},
        {"tool", b + ":" + a, b + "/tool"},
        {"only-in-b", path, b + "/only-in-b"},
        {"not-executable", path, b + "/not-executable"},
        {"folder-named-like-a-program", path, std::nullopt},
        {"nowhere", path, std::nullopt},
        {"tool", "", std::nullopt},
        {"", path, std::nullopt},
        {b + "/tool", "", b + "/tool"},  // a path is taken as it is
        {a + "/not-executable", path, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " in " + c.search_path);
        const auto found = find_program_in(c.name, c.search_path);
        if (c.found) {
            ASSERT_TRUE(found.has_value()) << found.error();
            EXPECT_EQ(*found, *c.found);
        } else {
            ASSERT_FALSE(found.has_value()) << *found;
            if (c.name.find('/') == std::string::npos) EXPECT_EQ(found.error(), not_found_text);
            else EXPECT_EQ(found.error(), "Permission denied (os error 13)");
        }
    }
}

TEST(StartDetached, GivesTheProgramExactlyItsArgumentsWithoutAShell) {
    TempDir dir;
    const fs::path program = make_stand_in(dir.path(), "stand-in", dir / "args");
    const std::vector<std::string> args{"SSH 10.0.0.1", "", "a;b", "$(touch x)", "'\"", "line\nbreak", "-e", "ü"};
    const auto started = start_detached(program.string(), args);
    ASSERT_TRUE(started.has_value()) << started.error();
    EXPECT_EQ(wait_for_arguments(dir / "args"), args);
}

TEST(StartDetached, TheProgramRunsInItsOwnSessionAndIsNotLeftAsAChild) {
    TempDir dir;
    const fs::path script = dir / "report";
    write_bytes(script, "#!/bin/sh\nread -r pid comm state ppid pgrp sid rest < /proc/$$/stat\n"
                        "printf '%s\\0' \"$sid\" \"$pid\" > '" + (dir / "ids.part").string() + "' && /bin/mv '" +
                            (dir / "ids.part").string() + "' '" + (dir / "ids").string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    ASSERT_TRUE(start_detached(script.string(), {}).has_value());
    const auto ids = wait_for_arguments(dir / "ids");
    ASSERT_TRUE(ids.has_value());
    ASSERT_EQ(ids->size(), 2u);
    // A session of its own, so the end of this program's session does not end it.
    EXPECT_NE(std::stol((*ids)[0]), static_cast<long>(::getsid(0)));
    // Neither the program nor the go-between is a child still to be reaped.
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(StartDetached, TheProgramGetsTheUsersEnvironmentNotTheWindowsOwnSettings) {
    // One variable the user set, which the window would also like to set, and
    // one the window sets for itself alone.
    ASSERT_EQ(::setenv("ZEMVO_TEST_USERS_OWN", "theirs", 1), 0);
    set_own_default("ZEMVO_TEST_USERS_OWN", "ours");
    set_own_default("ZEMVO_TEST_WINDOW_ONLY", "1");
    EXPECT_STREQ(std::getenv("ZEMVO_TEST_USERS_OWN"), "theirs");
    EXPECT_STREQ(std::getenv("ZEMVO_TEST_WINDOW_ONLY"), "1");

    TempDir dir;
    const fs::path script = dir / "report";
    write_bytes(script, "#!/bin/sh\nprintf '%s\\0' \"${ZEMVO_TEST_USERS_OWN-unset}\" \"${ZEMVO_TEST_WINDOW_ONLY-unset}\" > '" +
                            (dir / "env.part").string() + "' && /bin/mv '" + (dir / "env.part").string() + "' '" +
                            (dir / "env").string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    ASSERT_TRUE(start_detached(script.string(), {}).has_value());
    EXPECT_EQ(wait_for_arguments(dir / "env"), (std::vector<std::string>{"theirs", "unset"}));
    ::unsetenv("ZEMVO_TEST_USERS_OWN");
}

// Makes close_range fail with ENOSYS in this process and its children, as on
// kernels before 5.11.
bool refuse_close_range() {
    sock_filter filter[]{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close_range, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST(StartDetached, TheProgramGetsNoDescriptorOfOursAndTheLimitWeStartedWith) {
    rlimit hard{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &hard), 0);
    if (hard.rlim_max != RLIM_INFINITY && hard.rlim_max <= 512) GTEST_SKIP() << "the hard limit leaves no room to raise";
    for (const bool old_kernel : {false, true}) {
        SCOPED_TRACE(old_kernel ? "close_range refused" : "close_range works");
        TempDir dir;
        const std::string out = (dir / "seen").string();
        const std::string failure = in_child(false, [&]() -> std::string {
            if (old_kernel && !refuse_close_range()) return "seccomp refused";
            // Descriptors this program holds without close-on-exec, as a
            // library might leave them.
            int leaks[2];
            if (::pipe(leaks) != 0 || ::open("/dev/null", O_RDONLY) < 0) return "no descriptors";
            rlimit start{512, hard.rlim_max};
            if (::setrlimit(RLIMIT_NOFILE, &start) != 0) return "setrlimit";
            raise_descriptor_limit();
            // ls lists its own descriptors: the three standard ones and the
            // folder it reads (3); the shell's own are not asked about.
            const auto started = start_detached(
                "/bin/sh", {"-c", "ulimit -n > '" + out + ".limit'; exec /bin/ls /proc/self/fd > '" + out + "'"});
            return started ? "" : started.error();
        });
        ASSERT_EQ(failure, "");
        std::optional<std::string> seen;
        for (int i = 0; i < 1000 && !(seen = read_bytes(out)).value_or("").ends_with("\n"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(*seen, "0\n1\n2\n3\n");
        EXPECT_EQ(read_bytes(out + ".limit"), "512\n");
    }
}

TEST(StartDetached, AProgramThatCannotStartGivesTheSystemFailureText) {
    TempDir dir;
    write_bytes(dir / "no-exec-bit", "#!/bin/sh\n");
    write_bytes(dir / "bad-interpreter", "#!/nonexistent/interpreter\n");
    fs::permissions(dir / "bad-interpreter", fs::perms::owner_all);
    struct Case {
        fs::path program;
        const char* error;
    };
    const Case cases[]{
        {dir / "missing", "No such file or directory (os error 2)"},
        {dir / "no-exec-bit", "Permission denied (os error 13)"},
        {dir / "bad-interpreter", "No such file or directory (os error 2)"},
        {dir.path(), "Permission denied (os error 13)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.string());
        const auto started = start_detached(c.program.string(), {"x"});
        ASSERT_FALSE(started.has_value());
        EXPECT_EQ(started.error(), c.error);
    }
}

}  // namespace
}  // namespace zemvo::platform
