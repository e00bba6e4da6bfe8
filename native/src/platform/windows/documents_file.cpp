#include "platform/documents.hpp"

#include "platform/system_error.hpp"
#include "platform/windows/handle.hpp"
#include "platform/windows/reparse_link.hpp"

#include <windows.h>
#include <winioctl.h>

#include <random>
#include <span>
#include <string>
#include <vector>

namespace zemvo::platform {
namespace {

namespace fs = std::filesystem;
using windows::Handle;

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::unexpected<std::string> failed(DWORD code) { return std::unexpected(system_error_text(static_cast<int>(code))); }
std::unexpected<std::string> failed_last() { return failed(::GetLastError()); }

// Names in the device namespace (\\.\COM1, \\.\pipe\x) reach devices and
// pipes, and opening one can already act on it: they are refused unopened.
bool device_path(const std::wstring& w) {
    if (w.size() < 4) return false;
    const auto sep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    return sep(w[0]) && sep(w[1]) && (w[2] == L'.' || w[2] == L'?') && sep(w[3]) &&
           !(w[2] == L'?' && w.size() >= 6 && w[5] == L':');
}

// Only a file on a disk is read or written: not a console, a device or a pipe.
bool on_disk(HANDLE h) { return ::GetFileType(h) == FILE_TYPE_DISK; }

std::expected<void, DWORD> write_all(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(h, bytes.data(), chunk, &written, nullptr)) return std::unexpected(::GetLastError());
        bytes.remove_prefix(written);
    }
    return {};
}

bool set_size(HANDLE h, std::uint64_t size) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
}

// The file as it stands: its real path once every link (reparse point) is
// followed, and how many names it has.
struct Existing {
    std::wstring real;
    DWORD links = 1;
};

std::expected<std::optional<Existing>, std::string> look_up(const std::wstring& path) {
    // Backup semantics opens a folder too, so a folder is told apart below
    // rather than failing with a vaguer text.
    Handle h(::CreateFileW(path.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_FILE_NOT_FOUND) return std::optional<Existing>();
        return failed(err);
    }
    if (!on_disk(h.get())) return failed(ERROR_NOT_SUPPORTED);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h.get(), &info)) return failed_last();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return failed(ERROR_ACCESS_DENIED);
    // A read-only file is one the user asked not to be written, whoever runs this.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return failed(ERROR_ACCESS_DENIED);
    std::wstring real(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(h.get(), real.data(), static_cast<DWORD>(real.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return failed_last();
        if (n < real.size()) {
            real.resize(n);
            break;
        }
        real.resize(n);
    }
    return Existing{std::move(real), info.nNumberOfLinks};
}

// Where the file of a name that could not be opened belongs. A symbolic link
// whose file is missing cannot be opened through, so its own data is read,
// hop by hop, as the system would follow it; the link then gets its file and
// stays a link. The name itself when it is no link.
std::expected<std::wstring, DWORD> missing_file_destination(std::wstring path) {
    // The system's own bound on links followed in one name.
    for (int hops = 0; hops < 63; ++hops) {
        Handle h(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!h) {
            const DWORD err = ::GetLastError();
            if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return path;
            return std::unexpected(err);
        }
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (!::GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof tag)) {
            return std::unexpected(::GetLastError());
        }
        if (!(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
        // A junction, an app link or a cloud placeholder names no file to create.
        if (tag.ReparseTag != IO_REPARSE_TAG_SYMLINK) return std::unexpected(DWORD{ERROR_NOT_SUPPORTED});
        std::vector<std::byte> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
        DWORD got = 0;
        if (!::DeviceIoControl(h.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                               static_cast<DWORD>(data.size()), &got, nullptr)) {
            return std::unexpected(::GetLastError());
        }
        const auto next = windows::symlink_destination(std::span(data.data(), got), fs::path(path));
        if (!next) return std::unexpected(DWORD{ERROR_CANT_RESOLVE_FILENAME});
        path = next->wstring();
    }
    return std::unexpected(DWORD{ERROR_CANT_RESOLVE_FILENAME});
}

std::wstring temp_name(const fs::path& target) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const auto folder = target.parent_path();
    return (folder / (L"." + target.filename().wstring() + L"." + std::to_wstring(random()) + L".tmp")).wstring();
}

// Written where it is: the space for the new content is taken first, so a
// full disk fails before the old content is touched.
std::expected<void, std::string> write_in_place(const std::wstring& path, std::string_view bytes) {
    Handle h(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return failed_last();
    if (!on_disk(h.get())) return failed(ERROR_NOT_SUPPORTED);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(h.get(), &size)) return failed_last();
    if (bytes.size() > static_cast<std::uint64_t>(size.QuadPart) && !set_size(h.get(), bytes.size())) {
        return failed_last();
    }
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(h.get(), start, nullptr, FILE_BEGIN)) return failed_last();
    if (auto w = write_all(h.get(), bytes); !w) return failed(w.error());
    // Old content past the new end goes only once the new content is in.
    if (!::SetEndOfFile(h.get())) return failed_last();
    if (!::FlushFileBuffers(h.get())) return failed_last();
    return {};
}

enum class TempOutcome { written, no_room, refused };

// The new content in a temporary file beside the target, on the disk. Marked
// for deletion while it is written, so a process that dies leaves nothing.
std::expected<TempOutcome, std::string> write_temp(const std::wstring& temp, std::string_view bytes) {
    Handle h(::CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr));
    if (!h) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_ACCESS_DENIED) return TempOutcome::refused;
        return failed(err);
    }
    FILE_DISPOSITION_INFO dispose{TRUE};
    ::SetFileInformationByHandle(h.get(), FileDispositionInfo, &dispose, sizeof dispose);
    FILE_DISPOSITION_INFO keep{FALSE};
    auto written = write_all(h.get(), bytes);
    if (!written) {
        if (written.error() == ERROR_DISK_FULL || written.error() == ERROR_HANDLE_DISK_FULL) return TempOutcome::no_room;
        return failed(written.error());
    }
    if (!::FlushFileBuffers(h.get())) return failed_last();
    if (!::SetFileInformationByHandle(h.get(), FileDispositionInfo, &keep, sizeof keep)) return failed_last();
    return TempOutcome::written;
}

}  // namespace

std::expected<void, std::string> replace_file(const fs::path& path, std::string_view bytes) {
    const std::wstring given = path.wstring();
    if (device_path(given)) return failed(ERROR_NOT_SUPPORTED);
    auto existing = look_up(given);
    if (!existing) return std::unexpected(existing.error());
    std::wstring target = given;
    if (*existing) {
        target = (*existing)->real;
    } else {
        auto destination = missing_file_destination(given);
        if (!destination) return failed(destination.error());
        target = std::move(*destination);
        // A link may name a device or a pipe as well as a file.
        if (device_path(target)) return failed(ERROR_NOT_SUPPORTED);
    }

    if (*existing) {
        // A file this process may not write is refused, not replaced.
        Handle probe(::CreateFileW(target.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe) return failed_last();
        // Its other names would keep the old content.
        if ((*existing)->links > 1) return write_in_place(target, bytes);
    }

    const std::wstring temp = temp_name(fs::path(target));
    auto outcome = write_temp(temp, bytes);
    if (!outcome) return std::unexpected(outcome.error());
    if (*outcome != TempOutcome::written) {
        if (*existing) return write_in_place(target, bytes);
        return failed(*outcome == TempOutcome::no_room ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
    }

    // ReplaceFileW keeps the old file's attributes, security and creation time.
    if (*existing && ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                    nullptr)) {
        return {};
    }
    if (::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    const DWORD err = ::GetLastError();
    ::DeleteFileW(temp.c_str());
    if (*existing) return write_in_place(target, bytes);
    return failed(err);
}

std::expected<std::string, std::string> read_file(const fs::path& path, std::size_t limit) {
    const std::wstring w = path.wstring();
    if (device_path(w)) return failed(ERROR_NOT_SUPPORTED);
    Handle h(::CreateFileW(w.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h) return failed_last();
    if (!on_disk(h.get())) return failed(ERROR_NOT_SUPPORTED);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(h.get(), &size)) return failed_last();
    if (static_cast<std::uint64_t>(size.QuadPart) > limit) return failed(ERROR_FILE_TOO_LARGE);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    std::string buf(64 * 1024, '\0');
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(h.get(), buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr)) return failed_last();
        if (n == 0) break;
        // The file may grow while it is read.
        if (bytes.size() + n > limit) return failed(ERROR_FILE_TOO_LARGE);
        bytes.append(buf.data(), n);
    }
    return bytes;
}

}  // namespace zemvo::platform
