#include "actions/map_file.hpp"

#include "support/actions_support.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace zemvo::actions {
namespace {

using namespace zemvo::test_support;

std::string map_path(const TempDir& dir) { return (dir / "home-network.json").string(); }

// Everything in the folder but the map file: a failed export must leave no
// temporary file behind.
std::vector<std::string> others(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        if (e.path().filename() != "home-network.json") names.push_back(e.path().filename().string());
    }
    return names;
}

TEST(MapFile, ExportWritesTheTextByteForByteAndImportGivesItBack) {
    const std::string cases[]{
        "{\n  \"devices\": [\n    {\n      \"name\": \"B\xC3\xBCro \xE2\x80\x93 Drucker \xE2\x9C\x93\"\n    }\n  ]\n}",
        "",
        "\xEF\xBB\xBF{\"bom\": true}",        // a byte-order mark is kept, not added or removed
        "{\r\n  \"crlf\": 1\r\n}\r\n",        // line ends as they are
        "not json at all",                    // the page judges the content, not this side
        std::string("nul\0inside", 10),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        TempDir dir;
        const Answer exported = export_map(dir.path(), text);
        ASSERT_TRUE(exported.has_value()) << exported.error();
        EXPECT_EQ(*exported, Json(map_path(dir)));
        EXPECT_EQ(read_bytes(map_path(dir)), text);
        const Answer imported = import_map(dir.path());
        ASSERT_TRUE(imported.has_value()) << imported.error();
        EXPECT_EQ(*imported, Json(text));
        EXPECT_TRUE(others(dir).empty());
    }
}

TEST(MapFile, ASecondExportReplacesTheFirstWhollyAndKeepsItsPermissions) {
    TempDir dir;
    const mode_t old_umask = ::umask(022);
    ASSERT_TRUE(export_map(dir.path(), std::string(5000, 'x')).has_value());
    ::umask(old_umask);
    EXPECT_EQ(fs::status(map_path(dir)).permissions(), fs::perms(0644));

    fs::permissions(map_path(dir), fs::perms(0640));
    ASSERT_TRUE(export_map(dir.path(), "{}").has_value());
    EXPECT_EQ(read_bytes(map_path(dir)), "{}");
    EXPECT_EQ(fs::status(map_path(dir)).permissions(), fs::perms(0640));
}

TEST(MapFile, AMapFileThatIsALinkStaysALink) {
    TempDir dir;
    fs::create_directories(dir / "synced");
    write_bytes(dir / "synced" / "map.json", "old");
    fs::create_symlink(dir / "synced" / "map.json", map_path(dir));
    const Answer exported = export_map(dir.path(), "new");
    ASSERT_TRUE(exported.has_value()) << exported.error();
    EXPECT_EQ(*exported, Json(map_path(dir)));
    EXPECT_TRUE(fs::is_symlink(map_path(dir)));
    EXPECT_EQ(read_bytes(dir / "synced" / "map.json"), "new");
}

TEST(MapFile, NoDocumentsFolderIsAnUnknownPath) {
    EXPECT_EQ(export_map(std::nullopt, "{}"), fail("unknown path"));
    EXPECT_EQ(import_map(std::nullopt), fail("unknown path"));
}

TEST(MapFile, ImportFailuresNameTheFileAndTheCause) {
    TempDir dir;
    EXPECT_EQ(import_map(dir.path()),
              fail("Couldn't read " + map_path(dir) + ": No such file or directory (os error 2)"));

    // As another editor saves it in UTF-16, and a lone continuation byte.
    for (const std::string& bytes : {std::string("\xFF\xFE{\0}\0", 6), std::string("{\"a\": \"\x80\"}")}) {
        write_bytes(map_path(dir), bytes);
        EXPECT_EQ(import_map(dir.path()),
                  fail("Couldn't read " + map_path(dir) + ": stream did not contain valid UTF-8"));
    }

    fs::remove(map_path(dir));
    fs::create_directory(map_path(dir));
    EXPECT_EQ(import_map(dir.path()), fail("Couldn't read " + map_path(dir) + ": Is a directory (os error 21)"));
}

// What a child reports: the export's answer, then the map file's content.
std::string export_and_report(const TempDir& dir, const std::string& text) {
    const Answer a = export_map(dir.path(), text);
    return (a ? "ok" : a.error()) + "|" + read_bytes(map_path(dir)).value_or("<missing>");
}

TEST(MapFile, AReadOnlyMapFileRefusesTheExportAndStaysAsItWas) {
    TempDir dir;
    write_bytes(map_path(dir), "{\"previous\": true}");
    fs::permissions(map_path(dir), fs::perms(0444));
    hand_over(dir.path());
    EXPECT_EQ(in_child(true, [&] { return export_and_report(dir, "{}"); }),
              "Permission denied (os error 13)|{\"previous\": true}");
    EXPECT_TRUE(others(dir).empty());
    EXPECT_EQ(fs::status(map_path(dir)).permissions(), fs::perms(0444));
}

TEST(MapFile, AFailedExportLeavesThePreviousFileWhole) {
    const std::string previous = "{\"devices\": [\"" + std::string(300, 'd') + "\"]}";

    // The folder cannot take a new file.
    {
        TempDir dir;
        write_bytes(map_path(dir), previous);
        hand_over(dir.path());
        fs::permissions(dir.path(), fs::perms(0555));
        EXPECT_EQ(in_child(true, [&] { return export_and_report(dir, "{}"); }),
                  "Permission denied (os error 13)|" + previous);
        fs::permissions(dir.path(), fs::perms(0755));
        EXPECT_TRUE(others(dir).empty());
    }
    // The disk fills up halfway through the write (a file size limit stands in).
    {
        TempDir dir;
        write_bytes(map_path(dir), previous);
        const std::string report = in_child(false, [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{100, 100};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            return export_and_report(dir, std::string(1000, 'n'));
        });
        EXPECT_EQ(report, "File too large (os error 27)|" + previous);
        EXPECT_TRUE(others(dir).empty());
    }
}

}  // namespace
}  // namespace zemvo::actions
