// HTTP on Windows: WinHTTP, with the system's certificate checks, under the
// same rules as everywhere (platform/http_fetch.hpp).
#include "platform/http_fetch.hpp"

#include "platform/windows/wide.hpp"
#include "text/utf8.hpp"

#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zemvo::platform {
namespace {

using windows::narrow;
using windows::widen;

struct InternetHandle {
    explicit InternetHandle(HINTERNET handle = nullptr) : h(handle) {}
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    ~InternetHandle() {
        if (h != nullptr) ::WinHttpCloseHandle(h);
    }
    HINTERNET h;
};

const std::string out_of_time = "the request took longer than 8 seconds";

std::string failure(const char* what) {
    return std::string(what) + " (WinHTTP error " + std::to_string(::GetLastError()) + ")";
}

struct Target {
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;  // with the query
};

// HTTPS addresses only, redirects included, so nothing downgrades a request.
HttpResult<Target> https_target(const std::wstring& url) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
        return std::unexpected(failure("not an address"));
    }
    if (parts.nScheme != INTERNET_SCHEME_HTTPS) return std::unexpected("only https addresses are fetched");
    Target t;
    t.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    t.port = parts.nPort;
    t.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    t.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (t.path.empty()) t.path = L"/";
    return t;
}

std::optional<std::wstring> header(HINTERNET request, DWORD which) {
    DWORD size = 0;
    ::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size, WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (!::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                               WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    value.resize(size / sizeof(wchar_t));
    return value;
}

// A Location relative to the request's own address resolves against it.
std::wstring resolve_location(const std::wstring& location, const Target& from) {
    if (location.starts_with(L"https://") || location.starts_with(L"http://")) return location;
    std::wstring base = L"https://" + from.host + L":" + std::to_wstring(from.port);
    if (location.starts_with(L"/")) return base + location;
    const auto slash = from.path.rfind(L'/', from.path.find(L'?'));
    return base + from.path.substr(0, slash == std::wstring::npos ? 0 : slash + 1) + location;
}

struct Response {
    long status = 0;
    std::string body;
};

// 8 seconds for the whole request, redirects included, not per step. At the
// deadline the watchdog closes the session, so no further step can start;
// the step waiting then ends by its own bound (bound_waits below).
class Deadline {
public:
    explicit Deadline(HINTERNET session, long timeout_ms = http_timeout_ms)
        : watch_([this, session, timeout_ms] {
              std::unique_lock lock(m_);
              if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return done_; })) {
                  expired_ = true;
                  ::WinHttpCloseHandle(session);
              }
          }) {}
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    ~Deadline() { finish(); }
    // True when the session was closed by the deadline (and must not be closed again).
    bool finish() {
        {
            const std::scoped_lock lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        if (watch_.joinable()) watch_.join();
        return expired_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    bool expired_ = false;
    std::thread watch_;
};

using Clock = std::chrono::steady_clock;

// Every wait of a request ends by the request's one deadline: each step gets
// only the time that is left. Closing the session (Deadline above) does not
// wake a call already waiting on its socket everywhere, and the wait for the
// response's head has a time-out of its own that WinHttpSetTimeouts leaves as
// it is (unbounded under Wine).
bool bound_waits(HINTERNET request, Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    const int ms = static_cast<int>(left);
    DWORD response = static_cast<DWORD>(ms);
    return ::WinHttpSetTimeouts(request, ms, ms, ms, ms) &&
           ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response, sizeof response);
}

HttpResult<Response> one_exchange(HINTERNET session, const Target& target, const std::string* json, bool keep_body,
                                  Clock::time_point until, std::optional<std::wstring>& location) {
    InternetHandle connection(::WinHttpConnect(session, target.host.c_str(), target.port, 0));
    if (connection.h == nullptr) return std::unexpected(failure("could not connect"));
    InternetHandle request(::WinHttpOpenRequest(connection.h, json ? L"POST" : L"GET", target.path.c_str(), nullptr,
                                                WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (request.h == nullptr) return std::unexpected(failure("could not open the request"));
    // Redirects are followed here, one by one, so each stays on HTTPS and a
    // POST stays a POST; no connection or cookie carries over.
    DWORD off = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_KEEP_ALIVE;
    ::WinHttpSetOption(request.h, WINHTTP_OPTION_DISABLE_FEATURE, &off, sizeof off);
    if (!bound_waits(request.h, until)) return std::unexpected(out_of_time);

    const std::wstring headers = json ? L"Content-Type: application/json\r\n" : L"";
    const BOOL sent = ::WinHttpSendRequest(
        request.h, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(), static_cast<DWORD>(-1L),
        json ? const_cast<char*>(json->data()) : WINHTTP_NO_REQUEST_DATA, json ? static_cast<DWORD>(json->size()) : 0,
        json ? static_cast<DWORD>(json->size()) : 0, 0);
    if (!sent || !::WinHttpReceiveResponse(request.h, nullptr)) return std::unexpected(failure("request failed"));

    Response response;
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!::WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        return std::unexpected(failure("no status"));
    }
    response.status = static_cast<long>(status);
    if (status >= 300 && status < 400 && status != 304) {
        location = header(request.h, WINHTTP_QUERY_LOCATION);
        return response;
    }
    if (!keep_body || status >= 400) return response;

    const auto too_large = [] {
        return std::unexpected("the response body is larger than " + std::to_string(http_max_body) + " bytes");
    };
    if (const auto length = header(request.h, WINHTTP_QUERY_CONTENT_LENGTH)) {
        try {
            if (std::stoull(*length) > http_max_body) return too_large();
        } catch (...) {
            // An unreadable length is checked as the body arrives.
        }
    }
    for (;;) {
        // A body that trickles in gets no fresh time with each piece.
        if (!bound_waits(request.h, until)) return std::unexpected(out_of_time);
        DWORD available = 0;
        if (!::WinHttpQueryDataAvailable(request.h, &available)) return std::unexpected(failure("reading failed"));
        if (available == 0) break;
        if (response.body.size() + available > http_max_body) return too_large();
        const std::size_t at = response.body.size();
        response.body.resize(at + available);
        DWORD read = 0;
        if (!::WinHttpReadData(request.h, response.body.data() + at, available, &read)) {
            return std::unexpected(failure("reading failed"));
        }
        response.body.resize(at + read);
    }
    return response;
}

HttpResult<Response> perform(const std::string& url, const std::string& ca_bundle, const std::string* json) {
    // WinHTTP trusts the system's store only; a private bundle has no place in it.
    if (!ca_bundle.empty()) return std::unexpected("a private certificate bundle is not used on this system");
    const std::wstring agent = widen(http_user_agent());
    // Never a proxy, whatever the system's settings say.
    HINTERNET session = ::WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                      WINHTTP_NO_PROXY_BYPASS, 0);
    if (session == nullptr) return std::unexpected(failure("could not create an HTTP client"));
    const int step = static_cast<int>(http_timeout_ms);
    ::WinHttpSetTimeouts(session, step, step, step, step);

    HttpResult<Response> result = std::unexpected("too many redirects");
    const auto until = Clock::now() + std::chrono::milliseconds(http_timeout_ms);
    {
        Deadline deadline(session);
        std::wstring current = widen(url);
        const std::string* body = json;
        for (long hops = 0; hops <= http_max_redirects; ++hops) {
            auto target = https_target(current);
            if (!target) {
                result = std::unexpected(target.error());
                break;
            }
            std::optional<std::wstring> location;
            auto response = one_exchange(session, *target, body, json == nullptr, until, location);
            if (!response) {
                result = std::move(response);
                break;
            }
            if (!location) {
                result = std::move(response);
                break;
            }
            // 303 asks for a GET of another address; 301, 302, 307, 308 repeat the request.
            if (response->status == 303) body = nullptr;
            current = resolve_location(*location, *target);
            result = std::unexpected("too many redirects");
        }
        if (deadline.finish()) return std::unexpected(out_of_time);
        if (!result && Clock::now() >= until) result = std::unexpected(out_of_time);
    }
    ::WinHttpCloseHandle(session);
    if (result && result->status >= 400) return std::unexpected("HTTP status " + std::to_string(result->status));
    return result;
}

using MessageResult = std::expected<long, HttpMessageError>;

MessageResult message_failure(const char* what) {
    const DWORD code = ::GetLastError();
    HttpMessageFailure why = HttpMessageFailure::other;
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
            why = HttpMessageFailure::timed_out;
            break;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
            why = HttpMessageFailure::certificate;
            break;
        case ERROR_WINHTTP_CANNOT_CONNECT:
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        case ERROR_WINHTTP_CONNECTION_ERROR:
            why = HttpMessageFailure::unreachable;
            break;
        default:
            break;
    }
    return std::unexpected(HttpMessageError{why, std::string(what) + " (WinHTTP error " + std::to_string(code) + ")"});
}

struct MessageTarget {
    bool secure = true;
    std::wstring host;        // the name the URL gives, for the Host header
    std::wstring connect_to;  // where the connection goes
    INTERNET_PORT port = 0;
    std::wstring path;
};

MessageResult exchange(HINTERNET session, const HttpMessage& message, const MessageTarget& target,
                       Clock::time_point until) {
    InternetHandle connection(::WinHttpConnect(session, target.connect_to.c_str(), target.port, 0));
    if (connection.h == nullptr) return message_failure("could not connect");
    InternetHandle request(::WinHttpOpenRequest(connection.h, L"POST", target.path.c_str(), nullptr,
                                                WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                target.secure ? WINHTTP_FLAG_SECURE : 0));
    if (request.h == nullptr) return message_failure("could not open the request");
    DWORD off = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_KEEP_ALIVE;
    ::WinHttpSetOption(request.h, WINHTTP_OPTION_DISABLE_FEATURE, &off, sizeof off);
    if (!bound_waits(request.h, until)) return std::unexpected(HttpMessageError{HttpMessageFailure::timed_out, "out of time"});

    std::wstring headers;
    for (const auto& [name, value] : message.headers) headers += widen(name) + L": " + widen(value) + L"\r\n";
    // Connected to the checked address, the request still names its server.
    if (target.connect_to != target.host)
        headers += L"Host: " + target.host + L":" + std::to_wstring(target.port) + L"\r\n";
    const BOOL sent = ::WinHttpSendRequest(
        request.h, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(), static_cast<DWORD>(-1L),
        const_cast<char*>(message.body.data()), static_cast<DWORD>(message.body.size()),
        static_cast<DWORD>(message.body.size()), 0);
    if (!sent || !::WinHttpReceiveResponse(request.h, nullptr)) return message_failure("request failed");

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!::WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        return message_failure("no status");
    }
    // The answer's body is read so the server sees it taken, up to a cap, and dropped.
    std::string sink(4096, '\0');
    for (std::size_t drained = 0; drained < http_message_body_cap;) {
        if (!bound_waits(request.h, until)) break;
        DWORD read = 0;
        if (!::WinHttpReadData(request.h, sink.data(), static_cast<DWORD>(sink.size()), &read) || read == 0) break;
        drained += read;
    }
    return static_cast<long>(status);
}

}  // namespace

HttpResult<std::string> fetch_text(const std::string& url, const std::string& ca_bundle) {
    auto response = perform(url, ca_bundle, nullptr);
    if (!response) return std::unexpected(std::move(response.error()));
    return text::decode_utf8_lossy(response->body);
}

HttpResult<long> post_json(const std::string& url, const std::string& json, const std::string& ca_bundle) {
    auto response = perform(url, ca_bundle, &json);
    if (!response) return std::unexpected(std::move(response.error()));
    return response->status;
}

std::expected<long, HttpMessageError> post_message(const HttpMessage& message) {
    using enum HttpMessageFailure;
    if (!message.ca_bundle.empty())
        return std::unexpected(HttpMessageError{certificate, "a private certificate bundle is not used on this system"});
    const std::wstring url = widen(message.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
        return std::unexpected(HttpMessageError{refused, "not an address"});
    MessageTarget target;
    target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    if (!target.secure && (parts.nScheme != INTERNET_SCHEME_HTTP || message.connect_to.empty()))
        return std::unexpected(HttpMessageError{refused, "http without a checked address"});
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.connect_to = target.secure ? target.host : widen(message.connect_to);
    target.port = parts.nPort;
    target.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    target.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.path.empty()) target.path = L"/";

    const std::wstring agent = widen(http_user_agent());
    HINTERNET session = ::WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                      WINHTTP_NO_PROXY_BYPASS, 0);
    if (session == nullptr) return message_failure("could not create an HTTP client");
    const int step = static_cast<int>(message.timeout_ms);
    ::WinHttpSetTimeouts(session, step, step, step, step);
    const auto until = Clock::now() + std::chrono::milliseconds(message.timeout_ms);
    MessageResult result = std::unexpected(HttpMessageError{other, "not sent"});
    {
        Deadline deadline(session, message.timeout_ms);
        result = exchange(session, message, target, until);
        if (deadline.finish()) return std::unexpected(HttpMessageError{timed_out, "out of time"});
        if (!result && Clock::now() >= until) result = std::unexpected(HttpMessageError{timed_out, "out of time"});
    }
    ::WinHttpCloseHandle(session);
    return result;
}

}  // namespace zemvo::platform
