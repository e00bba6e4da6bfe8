#include "actions/map_file.hpp"
#include "platform/documents.hpp"
#include "platform/posix/file_replace.hpp"

#include "support/actions_support.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <iostream>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <sched.h>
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


// What a child reports, with a guard: a call that blocks for ever (a pipe)
// or reads without end (a device) ends the child instead of the test run.
std::string guarded(const std::function<std::string()>& fn) {
    return in_child(false, [&] {
        ::alarm(120);
        const rlimit memory{std::size_t{4} << 30, std::size_t{4} << 30};
        ::setrlimit(RLIMIT_AS, &memory);
        return fn();
    });
}

std::string why(const Answer& a) { return a ? "ok" : a.error(); }

std::string file_type(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISREG(st.st_mode)) return "file";
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISFIFO(st.st_mode)) return "pipe";
    if (S_ISSOCK(st.st_mode)) return "socket";
    if (S_ISCHR(st.st_mode)) return "device";
    return "other";
}

// Puts a thing of the kind at path; false when this process may not.
bool make_thing(const std::string& kind, const fs::path& path, int& keep_fd) {
    if (kind == "pipe") {
        if (::mkfifo(path.c_str(), 0666) != 0) return false;
        // Held open both ways so an old-style blocking open could not hang.
        keep_fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        return true;
    }
    if (kind == "folder") return fs::create_directory(path);
    if (kind == "socket") {
        keep_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        return ::bind(keep_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    // An endless device of the test's own (like /dev/zero), only for root.
    return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0;
}

TEST(MapFile, WhatIsNotARegularFileIsRefusedAndLeftAsItWas) {
    const std::string unsupported = "Operation not supported (os error 95)";
    const std::vector<std::pair<std::string, std::string>> kinds{
        {"pipe", unsupported}, {"socket", unsupported}, {"device", unsupported}, {"folder", "Is a directory (os error 21)"}};
    for (const auto& [kind, why] : kinds) {
        for (const bool behind_link : {false, true}) {
            SCOPED_TRACE(kind + (behind_link ? " behind a link" : ""));
            TempDir dir;
            const fs::path thing = behind_link ? dir / "thing" : fs::path(map_path(dir));
            int keep_fd = -1;
            if (!make_thing(kind, thing, keep_fd)) {
                std::cout << "no " << kind << " can be made here (needs root); that case is not tried\n";
                continue;
            }
            if (behind_link) fs::create_symlink("thing", map_path(dir));
            const std::string report = guarded([&] {
                const Answer e = export_map(dir.path(), "{}");
                const Answer i = import_map(dir.path());
                return (e ? "ok" : e.error()) + "|" + (i ? "ok" : i.error());
            });
            EXPECT_EQ(report, why + "|Couldn't read " + map_path(dir) + ": " + why);
            EXPECT_EQ(file_type(thing), kind);
            EXPECT_EQ(file_type(map_path(dir)), behind_link ? "link" : kind);
            if (keep_fd >= 0) ::close(keep_fd);
        }
    }
}

TEST(MapFile, ImportOfTheSystemsEndlessDeviceIsRefused) {
    TempDir dir;
    fs::create_symlink("/dev/zero", map_path(dir));
    EXPECT_EQ(guarded([&] { return why(import_map(dir.path())); }),
              "Couldn't read " + map_path(dir) + ": Operation not supported (os error 95)");
}

TEST(MapFile, AFileOverTheLimitIsRefused) {
    TempDir dir;
    // Sparse: no disk space and no time to make.
    {
        const int fd = ::open(map_path(dir).c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(platform::max_read_size) + 1), 0);
        ::close(fd);
    }
    EXPECT_EQ(guarded([&] { return why(import_map(dir.path())); }),
              "Couldn't read " + map_path(dir) + ": File too large (os error 27)");
    // The limit itself is allowed, one byte more is not.
    write_bytes(dir / "ten", "0123456789");
    EXPECT_EQ(platform::read_file(dir / "ten", 10), "0123456789");
    EXPECT_EQ(platform::read_file(dir / "ten", 9), std::unexpected(std::string("File too large (os error 27)")));
}

TEST(MapFile, LinksAreFollowedToTheRealFileWhichIsWrittenWhereItIs) {
    // A chain of two links, the second relative: the file at its end is
    // replaced, with its temporary file beside it, not beside the link.
    {
        TempDir dir;
        fs::create_directories(dir / "a" / "b");
        write_bytes(dir / "a" / "b" / "real.json", "old");
        fs::create_symlink("b/real.json", dir / "a" / "hop");
        fs::create_symlink(dir / "a" / "hop", map_path(dir));
        ASSERT_EQ(export_map(dir.path(), "new"), Answer(Json(map_path(dir))));
        EXPECT_EQ(read_bytes(dir / "a" / "b" / "real.json"), "new");
        EXPECT_EQ(file_type(map_path(dir)), "link");
        EXPECT_EQ(file_type(dir / "a" / "hop"), "link");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "a" / "b"), fs::directory_iterator()), 1);
    }
    // A dangling link gets its file, and stays a link.
    {
        TempDir dir;
        fs::create_symlink("elsewhere.json", map_path(dir));
        ASSERT_EQ(export_map(dir.path(), "new"), Answer(Json(map_path(dir))));
        EXPECT_EQ(file_type(map_path(dir)), "link");
        EXPECT_EQ(read_bytes(dir / "elsewhere.json"), "new");
    }
    // A loop of links is the system's own failure.
    {
        TempDir dir;
        fs::create_symlink("home-network.json", map_path(dir));
        EXPECT_EQ(export_map(dir.path(), "new"), fail("Too many levels of symbolic links (os error 40)"));
    }
}

TEST(MapFile, HardLinksOwnerAndPermissionsAreKept) {
    // Every name of the file sees the new map.
    {
        TempDir dir;
        write_bytes(map_path(dir), "old and longer");
        fs::create_hard_link(map_path(dir), dir / "copy.json");
        const auto inode = fs::hard_link_count(map_path(dir));
        ASSERT_EQ(inode, 2u);
        ASSERT_TRUE(export_map(dir.path(), "new").has_value());
        EXPECT_EQ(read_bytes(map_path(dir)), "new");
        EXPECT_EQ(read_bytes(dir / "copy.json"), "new");
        EXPECT_EQ(fs::hard_link_count(map_path(dir)), 2u);
    }
    if (!is_root()) {
        std::cout << "not root: files of other owners cannot be made; owner cases not tried\n";
        return;
    }
    struct stat st {};
    // Root writing another user's map: the new file is still theirs.
    {
        TempDir dir;
        write_bytes(map_path(dir), "old");
        ASSERT_EQ(::chown(map_path(dir).c_str(), nobody, nobody), 0);
        fs::permissions(map_path(dir), fs::perms(0604));
        ASSERT_TRUE(export_map(dir.path(), "new").has_value());
        ASSERT_EQ(::stat(map_path(dir).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, nobody);
        EXPECT_EQ(st.st_gid, nobody);
        EXPECT_EQ(st.st_mode & 07777, 0604u);
        EXPECT_EQ(read_bytes(map_path(dir)), "new");
    }
    // A user who may write a file that is not theirs, and cannot give a new
    // one away: the file is written where it is and keeps its owner.
    {
        TempDir dir;
        write_bytes(map_path(dir), "old content");
        hand_over(dir.path());
        ASSERT_EQ(::chown(map_path(dir).c_str(), 0, nobody), 0);
        fs::permissions(map_path(dir), fs::perms(0660));
        EXPECT_EQ(in_child(true, [&] { return export_and_report(dir, "new"); }), "ok|new");
        ASSERT_EQ(::stat(map_path(dir).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        EXPECT_TRUE(others(dir).empty());
    }
}

TEST(MapFile, ExtendedAttributesAndTheAccessListAreKept) {
    TempDir dir;
    write_bytes(map_path(dir), "old");
    const std::string tag = "blue";
    if (::setxattr(map_path(dir).c_str(), "user.xdg.tags", tag.data(), tag.size(), 0) != 0) {
        GTEST_SKIP() << "this filesystem keeps no extended attributes";
    }
    // An access list granting one more user read access: owner rw, user 4242
    // r, group r, mask r, others nothing (the kernel's own layout).
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    const std::uint32_t version = 2;
    const Entry entries[] = {{0x01, 6, ~0u}, {0x02, 4, 4242}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
    acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
    const bool with_acl = ::setxattr(map_path(dir).c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;

    ASSERT_TRUE(export_map(dir.path(), "new").has_value());
    EXPECT_EQ(read_bytes(map_path(dir)), "new");
    auto attribute = [&](const char* name) {
        std::string value(256, '\0');
        const ssize_t n = ::getxattr(map_path(dir).c_str(), name, value.data(), value.size());
        value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return value;
    };
    EXPECT_EQ(attribute("user.xdg.tags"), tag);
    if (with_acl) {
        EXPECT_EQ(attribute("system.posix_acl_access"), acl);
    } else {
        std::cout << "no access lists on this filesystem; only the plain attribute tried\n";
    }
    EXPECT_TRUE(others(dir).empty());
}

TEST(MapFile, AWritableMapFileInAFolderThatTakesNoNewFilesIsWrittenInPlace) {
    const std::string previous = "{\"devices\": [\"" + std::string(300, 'd') + "\"]}";
    for (const std::string& text : {std::string("{}"), std::string(1000, 'n')}) {
        TempDir dir;
        write_bytes(map_path(dir), previous);
        hand_over(dir.path());
        fs::permissions(dir.path(), fs::perms(0555));
        EXPECT_EQ(in_child(true, [&] { return export_and_report(dir, text); }), "ok|" + text);
        fs::permissions(dir.path(), fs::perms(0755));
        EXPECT_TRUE(others(dir).empty());
    }
    // With no map file yet there is nothing to write in place.
    TempDir dir;
    hand_over(dir.path());
    fs::permissions(dir.path(), fs::perms(0555));
    EXPECT_EQ(in_child(true, [&] { return export_and_report(dir, "{}"); }),
              "Permission denied (os error 13)|<missing>");
    fs::permissions(dir.path(), fs::perms(0755));
}

// Fills a small filesystem of the test's own (in a mount namespace of the
// child's own) until only a little room is left, then exports.
TEST(MapFile, ASmallerExportOnAFullDiskTakesTheOldFilesPlace) {
    if (!is_root()) GTEST_SKIP() << "a filesystem of the test's own needs root";
    TempDir dir;
    const std::string previous(96 * 1024, 'o');
    const std::string text(16 * 1024, 'n');
    const std::string report = in_child(false, [&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) return "skip";
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "skip";
        if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k") != 0) return "skip";
        write_bytes(map_path(dir), previous);
        // Everything else goes to a filler, to the last block.
        const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
        const std::string r = export_and_report(dir, text);
        std::vector<std::string> names = others(dir);
        return r == "ok|" + text && names == std::vector<std::string>{"filler"} ? "ok" : r.substr(0, 80);
    });
    if (report == "skip") GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(report, "ok");
}

TEST(MapFile, AnExportKilledMidWriteLeavesNoTemporaryFile) {
    // The kernel kills the writer when it passes a file size limit: a crash at
    // a known point, halfway through the new content.
    auto killed_export = [](const TempDir& dir, bool unnamed) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            (void)platform::posix::replace_file_with(map_path(dir), std::string(64 * 1024, 'n'), {unnamed});
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
    };
    {
        TempDir dir;
        write_bytes(map_path(dir), "old");
        ASSERT_TRUE(killed_export(dir, true));
        EXPECT_EQ(read_bytes(map_path(dir)), "old");
        EXPECT_TRUE(others(dir).empty());
    }
    // Without unnamed files: the dead writer's file is left, unlocked, and the
    // next export removes it.
    {
        TempDir dir;
        write_bytes(map_path(dir), "old");
        ASSERT_TRUE(killed_export(dir, false));
        EXPECT_EQ(read_bytes(map_path(dir)), "old");
        EXPECT_EQ(others(dir).size(), 1u);
        ASSERT_TRUE(export_map(dir.path(), "new").has_value());
        EXPECT_EQ(read_bytes(map_path(dir)), "new");
        EXPECT_TRUE(others(dir).empty());
    }
}

TEST(MapFile, OnlyTemporaryFilesNobodyIsWritingAreRemoved) {
    TempDir dir;
    const fs::path live = dir / ".home-network.json.0123456789abcdef";
    const fs::path dead = dir / ".home-network.json.fedcba9876543210";
    const fs::path other = dir / ".home-network.json.bak";
    for (const auto& p : {live, dead, other}) write_bytes(p, "x");
    // Another writer, still at work, holds its lock (a lock of another open
    // file conflicts even within one process).
    const int fd = ::open(live.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_TRUE(export_map(dir.path(), "new").has_value());
    ::close(fd);
    EXPECT_TRUE(fs::exists(live));
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(other));
}

}  // namespace
}  // namespace zemvo::actions
