#include "platform/documents.hpp"

#include "windows/windows_support.hpp"

#include <gtest/gtest.h>

namespace zemvo::platform {
namespace {

namespace fs = std::filesystem;

using test_support::TempFolder;

// Where the system keeps the user's choice of Documents folder, so the test
// can point it elsewhere and put it back.
constexpr const wchar_t* shell_folders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

class DocumentsChoice {
public:
    DocumentsChoice() {
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, shell_folders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key_) != 0) {
            throw std::runtime_error("no User Shell Folders key");
        }
        DWORD size = 0;
        if (::RegQueryValueExW(key_, L"Personal", nullptr, &type_, nullptr, &size) == 0) {
            saved_.resize(size / sizeof(wchar_t));
            ::RegQueryValueExW(key_, L"Personal", nullptr, &type_, reinterpret_cast<BYTE*>(saved_.data()), &size);
            had_ = true;
        }
    }
    DocumentsChoice(const DocumentsChoice&) = delete;
    DocumentsChoice& operator=(const DocumentsChoice&) = delete;
    ~DocumentsChoice() {
        if (had_) {
            ::RegSetValueExW(key_, L"Personal", 0, type_, reinterpret_cast<const BYTE*>(saved_.data()),
                             static_cast<DWORD>(saved_.size() * sizeof(wchar_t)));
        } else {
            ::RegDeleteValueW(key_, L"Personal");
        }
        ::RegCloseKey(key_);
    }
    void point_at(const fs::path& folder) {
        const std::wstring value = folder.wstring();
        ::RegSetValueExW(key_, L"Personal", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

private:
    HKEY key_ = nullptr;
    DWORD type_ = REG_EXPAND_SZ;
    std::wstring saved_;
    bool had_ = false;
};

TEST(WindowsDocumentsFolder, IsTheFolderTheUserChoseWhenItExists) {
    TempFolder dir;
    const auto chosen = dir / "My Documents";
    fs::create_directory(chosen);
    DocumentsChoice choice;
    choice.point_at(chosen);
    const auto folder = documents_folder();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(fs::equivalent(*folder, chosen)) << folder->string();
}

TEST(WindowsDocumentsFolder, IsNoneAndNeverCreatedWhenTheFolderIsMissing) {
    TempFolder dir;
    const auto chosen = dir / "Removed Documents";
    DocumentsChoice choice;
    choice.point_at(chosen);
    EXPECT_EQ(documents_folder(), std::nullopt);
    EXPECT_FALSE(fs::exists(chosen));
}

}  // namespace
}  // namespace zemvo::platform
