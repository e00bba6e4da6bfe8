#include "platform/process.hpp"

#include "platform/pipe_drain.hpp"
#include "platform/windows/handle.hpp"
#include "platform/windows/wide.hpp"
#include "platform/windows_command_line.hpp"

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/windows/stream_handle.hpp>

#include <array>
#include <atomic>
#include <memory>
#include <string>

namespace zemvo::platform {
namespace {

using namespace asio::experimental::awaitable_operators;
using windows::Handle;

// A pipe whose reading end takes overlapped reads (anonymous pipes cannot),
// so the runtime waits on it without holding a thread. Only the writing end
// is inheritable, and it goes to the one child.
struct Pipe {
    Handle read;
    Handle write;
};

std::optional<Pipe> make_pipe() {
    static std::atomic<unsigned> counter{0};
    const std::wstring name = L"\\\\.\\pipe\\zemvo-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter.fetch_add(1));
    Handle read(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 4096, 0,
                                   nullptr));
    if (!read) return std::nullopt;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle write(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!write) return std::nullopt;
    return Pipe{std::move(read), std::move(write)};
}

// The tool and everything it starts live in a job that is killed when its
// last handle closes: an abandoned call (deadline, cancelled or destroyed
// task) leaves no child behind, whatever the tool spawned.
Handle make_job() {
    Handle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job) return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        return Handle();
    }
    return job;
}

struct Started {
    Handle job;
    Handle process;
    Handle out;
    Handle err;
};

std::optional<Started> start(const ToolCall& call) {
    auto out = make_pipe();
    auto err = make_pipe();
    if (!out || !err) return std::nullopt;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!input) return std::nullopt;
    Handle job = make_job();
    if (!job) return std::nullopt;

    // Only these three handles pass to the tool: a pipe end inherited by a
    // neighbouring call's tool would hold that call's output open.
    std::array<HANDLE, 3> inherited{input.get(), out->write.get(), err->write.get()};
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    auto storage = std::make_unique<char[]>(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.get());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return std::nullopt;
    const bool listed = ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                                    sizeof inherited, nullptr, nullptr);

    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = input.get();
    info.StartupInfo.hStdOutput = out->write.get();
    info.StartupInfo.hStdError = err->write.get();
    if (listed) info.lpAttributeList = attributes;

    std::wstring line = windows::widen(windows::command_line({call.program, call.args}));
    PROCESS_INFORMATION pi{};
    // Suspended until it is in the job, so nothing it starts escapes.
    const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                        (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const BOOL ok = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                                     &info.StartupInfo, &pi);
    ::DeleteProcThreadAttributeList(attributes);
    if (!ok) return std::nullopt;
    Handle process(pi.hProcess);
    Handle thread(pi.hThread);
    if (!::AssignProcessToJobObject(job.get(), process.get())) {
        ::TerminateProcess(process.get(), 1);
        return std::nullopt;
    }
    ::ResumeThread(thread.get());
    return Started{std::move(job), std::move(process), std::move(out->read), std::move(err->read)};
}

// Polled once its output has ended, which is nearly always at its exit: a
// registered wait would go through Wine's wait queue, which asserts under load.
asio::awaitable<void> exited(HANDLE process) {
    asio::steady_timer tick(co_await asio::this_coro::executor);
    while (::WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
        tick.expires_after(std::chrono::milliseconds(10));
        co_await tick.async_wait(asio::use_awaitable);
    }
}

}  // namespace

asio::awaitable<std::optional<std::string>> capture_output_until(ToolCall call, ToolDeadline deadline) {
    auto started = start(call);
    if (!started) co_return std::nullopt;
    // Dropping the job on any way out (also a destroyed task) kills the tree.
    const Handle job = std::move(started->job);

    auto ex = co_await asio::this_coro::executor;
    const Handle process = std::move(started->process);
    asio::windows::stream_handle out(ex, started->out.release());
    asio::windows::stream_handle err(ex, started->err.release());
    asio::steady_timer timer(ex, deadline);

    std::string output, discarded;
    bool failed = false;
    auto finished = co_await ((drain_pipe(out, output, failed) && drain_pipe(err, discarded, failed) && exited(process.get())) ||
                              timer.async_wait(asio::use_awaitable));
    if (finished.index() == 1) {
        ::TerminateJobObject(job.get(), 1);
        co_return std::nullopt;
    }
    if (failed) co_return std::nullopt;
    co_return output;
}

}  // namespace zemvo::platform
