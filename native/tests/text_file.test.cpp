// A text export in the Documents folder: written with the map file's care,
// and the command as the page reaches it through the real dispatcher.
#include "actions/text_file.hpp"

#include "support/actions_support.hpp"

#include <gtest/gtest.h>

namespace zemvo::actions {
namespace {

using namespace zemvo::test_support;

Finished invoke_program(const std::string& name, const Json& args, const std::vector<std::string>& env) {
    return run_program({ZEMVO_INVOKE, name, args.dump()}, env);
}

// A list as the page writes it: a byte-order mark, CRLF line ends and a
// quoted field holding a line feed of its own, all kept byte for byte.
const std::string csv = "\xEF\xBB\xBFName,Address\r\n\"Caf\xC3\xA9, \"\"big\"\"\nroom\",192.0.2.7\r\n";

TEST(TextFile, WritesTheTextAsItIsAndReplacesAnOlderOneWhole) {
    TempDir dir;
    Answer a = export_text(dir.path(), "zemvo-devices.csv", csv);
    ASSERT_TRUE(a.has_value()) << a.error();
    EXPECT_EQ(*a, Json((dir / "zemvo-devices.csv").string()));
    EXPECT_EQ(read_bytes(dir / "zemvo-devices.csv"), csv);
    ASSERT_TRUE(export_text(dir.path(), "zemvo-devices.csv", "short").has_value());
    EXPECT_EQ(read_bytes(dir / "zemvo-devices.csv"), "short");
    a = export_text(dir.path(), "Caf\xC3\xA9.csv", "");
    ASSERT_TRUE(a.has_value()) << a.error();
    EXPECT_EQ(read_bytes(dir / "Caf\xC3\xA9.csv"), "");
}

TEST(TextFile, RefusesANameWithPathPartsAndWritesNothing) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    for (const char* name : {"../escape.csv", "sub/list.csv", "..", "", "nul.csv"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(export_text(dir.path() / "sub", name, "x"), fail(bad_file_name));
    }
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
    EXPECT_FALSE(fs::exists(dir / "escape.csv"));
}

TEST(TextFile, ALinkIsFollowedAndWhatIsNotAFileIsRefused) {
    TempDir dir;
    fs::create_directories(dir / "synced");
    write_bytes(dir / "synced" / "log.csv", "old");
    fs::create_symlink(dir / "synced" / "log.csv", dir / "zemvo-changes.csv");
    ASSERT_TRUE(export_text(dir.path(), "zemvo-changes.csv", "new").has_value());
    EXPECT_TRUE(fs::is_symlink(dir / "zemvo-changes.csv"));
    EXPECT_EQ(read_bytes(dir / "synced" / "log.csv"), "new");

    fs::create_directory(dir / "folder.csv");
    Answer a = export_text(dir.path(), "folder.csv", "x");
    ASSERT_FALSE(a.has_value());
    EXPECT_TRUE(a.error().ends_with("(os error 21)")) << a.error();
    // A pipe would hang the writer, and a device is no file to keep.
    ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
    a = export_text(dir.path(), "pipe.csv", "x");
    ASSERT_FALSE(a.has_value());
    EXPECT_TRUE(a.error().find("(os error ") != std::string::npos) << a.error();
    fs::create_symlink("/dev/null", dir / "null.csv");
    a = export_text(dir.path(), "null.csv", "x");
    EXPECT_FALSE(a.has_value());
}

TEST(TextFile, TheCommandReadsItsArgumentsInOrderAndWritesInTheDocumentsFolder) {
    TempDir home;
    const std::vector<std::string> env{"HOME=" + home.path().string()};
    Finished run = invoke_program("export_text", {{"text", "a"}}, env);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "invalid args `name` for command `export_text`: command export_text missing required key name\n");
    run = invoke_program("export_text", {{"name", "x.csv"}, {"text", 5}}, env);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.starts_with("invalid args `text` for command `export_text`: ")) << run.err;
    run = invoke_program("export_text", {{"name", "x.csv"}, {"text", "a"}}, env);
    EXPECT_EQ(run.err, "unknown path\n");
    run = invoke_program("export_text", {{"name", "../x.csv"}, {"text", "a"}}, env);
    EXPECT_EQ(run.err, std::string(bad_file_name) + "\n");

    fs::create_directory(home / "Documents");
    run = invoke_program("export_text", {{"name", "zemvo-changes.csv"}, {"text", csv}}, env);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string path = (home / "Documents" / "zemvo-changes.csv").string();
    EXPECT_EQ(Json::parse(run.out), Json(path));
    EXPECT_EQ(read_bytes(path), csv);
}

}  // namespace
}  // namespace zemvo::actions
