// The device actions as the page reaches them: through the command table, and
// through the real dispatcher in its own process (zemvo-invoke) with stand-in
// terminals and browsers first on PATH and a home folder of the test's own.
#include "actions/action_commands.hpp"
#include "bridge/dispatcher.hpp"
#include "support/dispatch_once.hpp"

#include "support/actions_support.hpp"

#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <chrono>
#include <future>

namespace zemvo {
namespace {

using namespace zemvo::test_support;

// A home folder of the test's own, with its Documents folder, as the
// process's HOME while it lives.
struct HomeWithDocuments {
    TempDir home;
    ScopedEnv home_env{"HOME", home.path().string()};
    ScopedEnv config_env{"XDG_CONFIG_HOME", (home / "config").string()};
    HomeWithDocuments() { fs::create_directory(documents()); }
    fs::path documents() const { return home / "Documents"; }
};

using test_support::dispatch_once;

TEST(ActionCommands, ArgumentsArriveInTableOrderAndBadOnesStartNothing) {
    RecordingLauncher rec;
    rec.installed = {"xterm", "firefox", "xdg-open"};
    CommandTable table;
    register_action_commands(table, rec.launcher());

    Answer a = dispatch_once(table, "open_terminal", {{"kind", "ssh"}, {"ip", "192.168.1.20"}, {"user", "admin"}});
    ASSERT_TRUE(a.has_value()) << a.error();
    a = dispatch_once(table, "open_browser", {{"ip", "10.0.0.1"}, {"browser", "firefox"}, {"https", true}});
    ASSERT_TRUE(a.has_value()) << a.error();
    ASSERT_EQ(rec.tried.size(), 2u);
    EXPECT_EQ(rec.tried[0].args[1], "SSH 192.168.1.20");
    EXPECT_EQ(rec.tried[0].args.back(), "admin@192.168.1.20");
    EXPECT_EQ(rec.tried[1], (platform::ProgramCall{"/stand-in/firefox", {"https://10.0.0.1"}}));

    a = dispatch_once(table, "open_terminal", {{"kind", "ssh"}, {"ip", "192.168.1.20"}});
    EXPECT_EQ(a, fail("invalid args `user` for command `open_terminal`: command open_terminal missing required key user"));
    a = dispatch_once(table, "open_browser", {{"ip", "10.0.0.1"}, {"browser", "edge"}, {"https", "true"}});
    ASSERT_FALSE(a.has_value());
    EXPECT_TRUE(a.error().starts_with("invalid args `https` for command `open_browser`: ")) << a.error();
    EXPECT_EQ(rec.tried.size(), 2u);
}

TEST(ActionCommands, WaitingForATerminalSessionLeavesTheCallingThreadFree) {
    // The page's calls arrive on the window's thread: while a terminal is slow
    // to run its session, the window must go on answering.
    RecordingLauncher rec;
    rec.installed = {"xterm"};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto launcher = rec.launcher();
    launcher.session_started = [released](const platform::SessionMark&) {
        return released.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    };
    CommandTable table;
    register_action_commands(table, launcher);
    Runtime runtime(1, 1);
    const Dispatcher dispatcher(table, runtime);

    std::promise<Answer> answer;
    auto arrived = answer.get_future();
    dispatcher.dispatch("open_terminal", {{"kind", "ssh"}, {"ip", "192.168.1.20"}, {"user", ""}},
                        [&](Answer a) { answer.set_value(std::move(a)); });
    EXPECT_EQ(arrived.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    release.set_value();
    ASSERT_EQ(arrived.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(arrived.get(), Answer(Json(nullptr)));
}

TEST(ActionCommands, ExportWaitsOnTheBlockingPoolNotOnTheCallingThread) {
    // The calling thread is the window's: while the disk is slow (here: the
    // blocking pool is busy), the call must return at once and answer later.
    const HomeWithDocuments home;
    RecordingLauncher rec;
    CommandTable table;
    register_action_commands(table, rec.launcher());
    Runtime runtime(1, 1);
    const Dispatcher dispatcher(table, runtime);

    std::promise<void> release;
    std::promise<void> busy;
    asio::post(runtime.blocking_executor(), [&] {
        busy.set_value();
        release.get_future().wait();
    });
    busy.get_future().wait();

    std::promise<Answer> answer;
    auto arrived = answer.get_future();
    dispatcher.dispatch("export_json", {{"json", "{}"}}, [&](Answer a) { answer.set_value(std::move(a)); });
    EXPECT_EQ(arrived.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_FALSE(fs::exists(home.documents() / "home-network.json"));
    release.set_value();
    ASSERT_EQ(arrived.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(arrived.get(), Answer(Json((home.documents() / "home-network.json").string())));
    EXPECT_EQ(read_bytes((home.documents() / "home-network.json").string()), "{}");
}

// zemvo-invoke with nothing of this machine's environment but what is given.
Finished invoke(const std::string& name, const Json& args, const std::vector<std::string>& env) {
    return run_program({ZEMVO_INVOKE, name, args.dump()}, env);
}

TEST(ActionCommands, TerminalStartsTheFirstEmulatorOnPathDetached) {
    TempDir bin;
    // Only stand-ins on PATH: no real terminal can be found.
    make_stand_in(bin.path(), "gnome-terminal", bin / "gnome.args");
    // Like a real terminal, it then runs the command after its three options
    // (the session tells the launcher it started).
    write_bytes(bin / "gnome-terminal", read_bytes(bin / "gnome-terminal").value() + "shift 3\nexec \"$@\"\n");
    make_stand_in(bin.path(), "xterm", bin / "xterm.args");
    const std::vector<std::string> env{"PATH=" + bin.path().string(), "HOME=" + bin.path().string()};

    const Finished run = invoke("open_terminal", {{"kind", "ssh"}, {"ip", "192.168.1.20"}, {"user", " admin "}}, env);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "null\n");
    const auto args = wait_for_arguments(bin / "gnome.args");
    ASSERT_TRUE(args.has_value());
    ASSERT_EQ(args->size(), 9u);
    EXPECT_EQ(std::vector<std::string>(args->begin(), args->begin() + 3),
              (std::vector<std::string>{"--title", "SSH 192.168.1.20", "--"}));
    EXPECT_EQ(std::vector<std::string>(args->end() - 2, args->end()),
              (std::vector<std::string>{"ssh", "admin@192.168.1.20"}));
    EXPECT_FALSE(fs::exists(bin / "xterm.args"));

    const Finished none = invoke("open_terminal", {{"kind", "telnet"}, {"ip", "192.168.1.20"}, {"user", ""}},
                                 {"PATH=" + (bin / "empty").string()});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_EQ(none.err, "No such file or directory (os error 2)\n");

    const Finished rejected = invoke("open_terminal", {{"kind", "ssh"}, {"ip", "192.168.1.20"}, {"user", "-oProxyCommand=x"}}, env);
    EXPECT_EQ(rejected.exit_code, 1);
    EXPECT_EQ(rejected.err, "That IP address or user name cannot be used for a session.\n");
}

TEST(ActionCommands, BrowserFallsBackToXdgOpenWhenTheChosenOneCannotStart) {
    TempDir bin;
    make_stand_in(bin.path(), "xdg-open", bin / "xdg.args");
    // Found on PATH, but its interpreter is missing: the exec itself fails.
    write_bytes(bin / "firefox", "#!/nonexistent/interpreter\n");
    fs::permissions(bin / "firefox", fs::perms::owner_all);
    const std::vector<std::string> env{"PATH=" + bin.path().string()};

    const Finished run = invoke("open_browser", {{"ip", " 10.0.0.1 "}, {"browser", "firefox"}, {"https", false}}, env);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "null\n");
    EXPECT_EQ(wait_for_arguments(bin / "xdg.args"), std::vector<std::string>{"http://10.0.0.1"});

    // The chosen one, when it starts.
    make_stand_in(bin.path(), "chromium", bin / "chromium.args");
    const Finished chosen = invoke("open_browser", {{"ip", "10.0.0.1"}, {"browser", "chrome"}, {"https", true}}, env);
    EXPECT_EQ(chosen.exit_code, 0) << chosen.err;
    EXPECT_EQ(wait_for_arguments(bin / "chromium.args"), std::vector<std::string>{"https://10.0.0.1"});

    fs::remove(bin / "xdg-open");
    const Finished none = invoke("open_browser", {{"ip", "10.0.0.1"}, {"browser", "default"}, {"https", false}}, env);
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_EQ(none.err, "No such file or directory (os error 2)\n");
}

TEST(ActionCommands, MapFileRoundTripInTheDocumentsFolder) {
    TempDir home;
    const std::vector<std::string> env{"HOME=" + home.path().string()};
    const std::string path = (home / "Documents" / "home-network.json").string();
    const std::string text = "{\n  \"name\": \"Caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC\"\n}";

    Finished run = invoke("export_json", {{"json", text}}, env);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "unknown path\n");
    EXPECT_FALSE(fs::exists(home / "Documents"));
    run = invoke("import_json", Json::object(), env);
    EXPECT_EQ(run.err, "unknown path\n");

    fs::create_directory(home / "Documents");
    run = invoke("import_json", Json::object(), env);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "Couldn't read " + path + ": No such file or directory (os error 2)\n");

    run = invoke("export_json", {{"json", text}}, env);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Json::parse(run.out), Json(path));
    EXPECT_EQ(read_bytes(path), text);
    run = invoke("import_json", Json::object(), env);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Json::parse(run.out), Json(text));
}

TEST(ActionCommands, QuickExportsOfOneFileLeaveTheNewestOnDisk) {
    // The older export is large, so its write takes longest: were the two
    // left to race on the blocking pool, it would land last.
    const HomeWithDocuments home;
    CommandTable table;
    register_action_commands(table, RecordingLauncher{}.launcher());
    Runtime runtime(2, 4);
    const Dispatcher dispatcher(table, runtime);

    const std::string older_map(24 << 20, ' ');
    const std::string older_svg = "<svg>" + std::string(24 << 20, ' ') + "</svg>";
    struct Case {
        const char* command;
        Json older, newer;
        const char* file;
        std::string want;
    };
    const Case cases[]{
        {"export_json", {{"json", older_map}}, {{"json", "{\"new\":1}"}}, "home-network.json", "{\"new\":1}"},
        {"export_image", {{"format", "svg"}, {"data", older_svg}}, {{"format", "svg"}, {"data", "<svg/>"}},
         "home-network.svg", "<svg/>"},
        {"export_text", {{"name", "zemvo-changes.csv"}, {"text", older_map}},
         {{"name", "zemvo-changes.csv"}, {"text", "At,Event\r\n"}}, "zemvo-changes.csv", "At,Event\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        for (int round = 0; round < 3; ++round) {
            std::promise<Answer> first, second;
            dispatcher.dispatch(c.command, c.older, [&](Answer a) { first.set_value(std::move(a)); });
            dispatcher.dispatch(c.command, c.newer, [&](Answer a) { second.set_value(std::move(a)); });
            auto older = first.get_future();
            auto newer = second.get_future();
            ASSERT_EQ(older.wait_for(std::chrono::seconds(60)), std::future_status::ready);
            ASSERT_EQ(newer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
            const Json path((home.documents() / c.file).string());
            EXPECT_EQ(older.get(), Answer(path));
            EXPECT_EQ(newer.get(), Answer(path));
            EXPECT_EQ(read_bytes(home.documents() / c.file), c.want) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace zemvo
