#pragma once
// Test support for the Windows platform layer: a private temporary folder,
// file bytes, and the processes running now.
#include "platform/windows/wide.hpp"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace zemvo::test_support {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("zemvo-test-" + std::to_string(random()));
        fs::create_directories(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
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

// How many processes of this image name (case does not matter) run now.
inline int running(const std::wstring& image) {
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) throw std::runtime_error("no process snapshot");
    const auto lower = [](std::wstring s) {
        std::ranges::transform(s, s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        return s;
    };
    int n = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snap, &entry); more; more = ::Process32NextW(snap, &entry)) {
        if (lower(entry.szExeFile) == lower(image)) ++n;
    }
    ::CloseHandle(snap);
    return n;
}

// Waits (boundedly, for a slow machine) until no process of that name runs.
inline int running_after_settling(const std::wstring& image) {
    for (int i = 0; i < 100; ++i) {
        if (running(image) == 0) return 0;
        ::Sleep(50);
    }
    return running(image);
}

// The part of a system failure text that does not depend on the language.
inline std::string os_error_part(const std::string& text) {
    const auto at = text.rfind(" (os error ");
    return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace zemvo::test_support
