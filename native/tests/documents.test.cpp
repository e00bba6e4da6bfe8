#include "platform/documents.hpp"
#include "platform/posix/documents_user_dirs.hpp"

#include "support/actions_support.hpp"

#include <gtest/gtest.h>

namespace zemvo::platform {
namespace {

using namespace zemvo::test_support;

TEST(UserDirs, ReadsTheDocumentsLine) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> dir;
    };
    const std::vector<Case> cases{
        {"as written by xdg-user-dirs-update",
         "# This file is written by xdg-user-dirs-update\n"
         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
         "/home/u/Documents"},
        {"translated name with a blank", "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n", "/home/u/Mes documents"},
        {"absolute", "XDG_DOCUMENTS_DIR=\"/srv/docs/u\"", "/srv/docs/u"},
        {"blanks around", "  \tXDG_DOCUMENTS_DIR = \"$HOME/Docs\"\n", "/home/u/Docs"},
        {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/u"},
        {"escapes", "XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\\\\c\"\n", "/home/u/a\"b\\c"},
        {"last line wins", "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\nXDG_DOCUMENTS_DIR=\"$HOME/New\"\n", "/home/u/New"},
        {"bad line does not undo a good one", "XDG_DOCUMENTS_DIR=\"$HOME/Good\"\nXDG_DOCUMENTS_DIR=\"rel\"\n",
         "/home/u/Good"},
        {"commented out", "# XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", std::nullopt},
        {"relative", "XDG_DOCUMENTS_DIR=\"Documents\"\n", std::nullopt},
        {"unquoted", "XDG_DOCUMENTS_DIR=$HOME/Documents\n", std::nullopt},
        {"other variable", "XDG_DOCUMENTS_DIR=\"$HOMER/Docs\"\n", std::nullopt},
        {"longer key", "XDG_DOCUMENTS_DIRS=\"/srv/docs\"\n", std::nullopt},
        {"only other folders", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(posix::documents_dir_from_user_dirs(c.text, "/home/u"), c.dir);
    }
    // Without a home folder only an absolute folder can be read.
    EXPECT_EQ(posix::documents_dir_from_user_dirs("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"", ""), std::nullopt);
    EXPECT_EQ(posix::documents_dir_from_user_dirs("XDG_DOCUMENTS_DIR=\"/srv/d\"", ""), std::optional<std::string>("/srv/d"));
}

TEST(DocumentsFolder, FollowsUserDirsElseHomeDocumentsAndIsNeverCreated) {
    TempDir home;
    ScopedEnv set_home("HOME", home.path().c_str());
    ScopedEnv no_config("XDG_CONFIG_HOME", nullptr);

    // Missing: none, and still missing afterwards.
    EXPECT_EQ(documents_folder(), std::nullopt);
    EXPECT_FALSE(fs::exists(home / "Documents"));

    fs::create_directories(home / "Documents");
    EXPECT_EQ(documents_folder(), home / "Documents");

    // A folder the user moved, named in ~/.config/user-dirs.dirs...
    fs::create_directories(home / ".config");
    fs::create_directories(home / "Papers");
    write_bytes(home / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ(documents_folder(), home / "Papers");

    // ...or in XDG_CONFIG_HOME's when that is set (and absolute).
    fs::create_directories(home / "cfg");
    fs::create_directories(home / "Elsewhere");
    write_bytes(home / "cfg" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + (home / "Elsewhere").string() + "\"\n");
    {
        ScopedEnv config("XDG_CONFIG_HOME", (home / "cfg").c_str());
        EXPECT_EQ(documents_folder(), home / "Elsewhere");
    }
    {
        ScopedEnv config("XDG_CONFIG_HOME", "cfg");
        EXPECT_EQ(documents_folder(), home / "Papers");
    }

    // A named folder that is missing is not replaced by another one.
    fs::remove(home / "Papers");
    EXPECT_EQ(documents_folder(), std::nullopt);
    EXPECT_FALSE(fs::exists(home / "Papers"));
}


TEST(DocumentsFolder, ARelativeHomeNamesNoFolder) {
    // Relative to the current folder it would point at a different place
    // whenever the program was started from elsewhere.
    TempDir cwd;
    fs::create_directories(cwd / "home" / "Documents");
    const fs::path old = fs::current_path();
    fs::current_path(cwd.path());
    {
        ScopedEnv set_home("HOME", "home");
        ScopedEnv no_config("XDG_CONFIG_HOME", nullptr);
        const auto folder = documents_folder();
        EXPECT_EQ(folder, std::nullopt);
    }
    {
        // An absolute XDG_CONFIG_HOME still names an absolute folder.
        fs::create_directories(cwd / "cfg");
        write_bytes(cwd / "cfg" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + (cwd / "home" / "Documents").string() + "\"\n");
        ScopedEnv set_home("HOME", "home");
        ScopedEnv config("XDG_CONFIG_HOME", (cwd / "cfg").c_str());
        EXPECT_EQ(documents_folder(), cwd / "home" / "Documents");
    }
    fs::current_path(old);
}

TEST(DocumentsFolder, AUserDirsFileThatIsAPipeIsPassedOverWithoutWaiting) {
    TempDir home;
    fs::create_directories(home / ".config");
    fs::create_directories(home / "Documents");
    ASSERT_EQ(::mkfifo((home / ".config" / "user-dirs.dirs").c_str(), 0644), 0);
    ScopedEnv set_home("HOME", home.path().c_str());
    ScopedEnv no_config("XDG_CONFIG_HOME", nullptr);
    // In a child with a guard: a blocking open would wait for a writer for ever.
    const std::string found = in_child(false, [] {
        ::alarm(120);
        return documents_folder().value_or("<none>").string();
    });
    EXPECT_EQ(found, (home / "Documents").string());
}

}  // namespace
}  // namespace zemvo::platform
