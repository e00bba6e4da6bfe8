#include "platform/launch.hpp"

#include "platform/system_error.hpp"
#include "platform/windows/handle.hpp"
#include "platform/windows/wide.hpp"
#include "platform/windows_command_line.hpp"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <array>
#include <cwctype>
#include <filesystem>
#include <random>
#include <thread>

namespace zemvo::platform {
namespace {

namespace fs = std::filesystem;

std::unexpected<std::string> failed(DWORD code) { return std::unexpected(system_error_text(static_cast<int>(code))); }

bool is_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::string lower_ascii(std::string s) {
    std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(c < 128 ? std::tolower(c) : c); });
    return s;
}

// cmd reads its command line itself, with its own special characters; an
// argument that holds one unquoted could end the command and start another.
// The two escaped operators held_session writes are the only ones let through.
bool safe_for_cmd(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "^>" || a == "^&") continue;
        for (const unsigned char c : a) {
            if (c < 0x20 || c == '"' || c == '%' || c == '!' || c == '^' || c == '&' || c == '|' || c == '<' ||
                c == '>' || c == '(' || c == ')') {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::expected<std::string, std::string> find_program_in(std::string_view name, std::string_view search_path) {
    if (name.empty()) return failed(ERROR_FILE_NOT_FOUND);
    const fs::path given(windows::widen(name));
    if (name.find_first_of("/\\") != std::string_view::npos) {
        if (is_file(given)) return std::string(name);
        return failed(ERROR_FILE_NOT_FOUND);
    }
    // The executable kinds the system starts, when the name has none of its own.
    static constexpr std::array<const wchar_t*, 4> kinds{L".exe", L".com", L".bat", L".cmd"};
    const bool has_kind = given.has_extension();
    std::size_t start = 0;
    while (start <= search_path.size()) {
        const std::size_t end = std::min(search_path.find(';', start), search_path.size());
        const std::string_view folder = search_path.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        const fs::path base = fs::path(windows::widen(folder)) / given;
        if (has_kind && is_file(base)) return windows::narrow(base.wstring());
        for (const auto* kind : kinds) {
            fs::path candidate = base;
            candidate += kind;
            if (is_file(candidate)) return windows::narrow(candidate.wstring());
        }
    }
    return failed(ERROR_FILE_NOT_FOUND);
}

std::expected<std::string, std::string> find_program(std::string_view name) {
    const DWORD n = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(n, L'\0');
    if (n != 0) path.resize(::GetEnvironmentVariableW(L"PATH", path.data(), n));
    return find_program_in(name, windows::narrow(path));
}

std::expected<void, std::string> start_detached(const std::string& path, const std::vector<std::string>& args) {
    const std::string file = lower_ascii(fs::path(windows::widen(path)).filename().string());
    if ((file == "cmd.exe" || file == "cmd") && !safe_for_cmd(args)) return failed(ERROR_INVALID_PARAMETER);
    std::wstring line = windows::widen(windows::command_line({path, args}));
    const std::wstring program = windows::widen(path);
    STARTUPINFOW info{};
    info.cb = sizeof info;
    PROCESS_INFORMATION pi{};
    // No console of its own for cmd itself: `start` gives the session its window.
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                          CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                          &info, &pi)) {
        return failed(::GetLastError());
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return {};
}

std::vector<std::string> terminal_programs() { return {"cmd"}; }

std::string real_program(const std::string& path) { return path; }

ProgramCall terminal_call(const std::string& real_path, const std::string& title,
                          const std::vector<std::string>& command) {
    ProgramCall call = windows::terminal_call(title, command);
    call.program = real_path;
    return call;
}

// The new console's cmd first creates the mark, then runs the session and
// stays at its prompt (cmd /K). The operators are escaped for the cmd that
// runs start, so they reach the new one.
std::vector<std::string> held_session(const std::string& mark, const std::vector<std::string>& session) {
    std::vector<std::string> command{"type", "nul", "^>", mark, "^&"};
    command.insert(command.end(), session.begin(), session.end());
    return command;
}

std::expected<SessionMark, std::string> SessionMark::create() {
    std::wstring temp(MAX_PATH + 1, L'\0');
    const DWORD n = ::GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
    if (n == 0 || n > temp.size()) return failed(::GetLastError());
    temp.resize(n);
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path folder = fs::path(temp) / (L"zemvo-session-" + std::to_wstring(random()));
        if (::CreateDirectoryW(folder.c_str(), nullptr)) {
            return SessionMark(windows::narrow(folder.wstring()), windows::narrow((folder / L"started").wstring()));
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return failed(::GetLastError());
    }
    return failed(ERROR_ALREADY_EXISTS);
}

SessionMark::SessionMark(SessionMark&& other) noexcept
    : folder_(std::exchange(other.folder_, {})), file_(std::exchange(other.file_, {})) {}

SessionMark::~SessionMark() {
    if (folder_.empty()) return;
    std::error_code ec;
    fs::remove_all(fs::path(windows::widen(folder_)), ec);
}

bool SessionMark::wait(std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    const fs::path file(windows::widen(file_));
    for (;;) {
        if (is_file(file)) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<ProgramCall> browser_calls(std::string_view choice, const std::string& url) {
    std::vector<ProgramCall> calls;
    if (auto chosen = windows::browser_call(choice, url)) calls.push_back(std::move(*chosen));
    calls.push_back(windows::default_browser_call(url));
    return calls;
}

}  // namespace zemvo::platform
