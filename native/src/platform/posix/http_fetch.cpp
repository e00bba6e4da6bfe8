#include "platform/http_fetch.hpp"

#include "text/utf8.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zemvo::platform {
namespace {

// What a body is wanted for.
enum class Keep { body, status, drain };

struct Request {
    const std::string& url;
    const std::string& ca_bundle;
    const std::string* body = nullptr;  // set: POST it
    Keep keep = Keep::body;
    std::vector<std::string> headers{};
    bool follow = true;
    bool plain_http = false;
    long timeout_ms = http_timeout_ms;
    std::string connect_to{};  // curl's CONNECT_TO entry, empty for none
};

struct Response {
    long status = 0;
    std::string body;
};

struct Failure {
    CURLcode code = CURLE_OK;
    std::string text;
};

// Where the body goes while it arrives.
struct Sink {
    CURL* handle = nullptr;
    Keep keep = Keep::body;
    bool too_large = false;  // stopped at the size limit
    bool stopped = false;    // stopped on purpose once the final status was known
    std::size_t drained = 0;
    std::string body;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (sink.keep == Keep::drain) {
        // Read so that the server sees its answer taken, up to a cap; never kept.
        sink.drained += n;
        if (sink.drained <= http_message_body_cap) return n;
        sink.stopped = true;
        return 0;
    }
    if (sink.keep == Keep::status) {
        long status = 0;
        curl_easy_getinfo(sink.handle, CURLINFO_RESPONSE_CODE, &status);
        // A redirect's own body is skipped while curl follows it; the final
        // response's body is not wanted, so the transfer ends at its first byte.
        if (status >= 300 && status < 400) return n;
        sink.stopped = true;
        return 0;
    }
    if (sink.body.size() + n > http_max_body) {
        sink.too_large = true;
        return 0;
    }
    sink.body.append(data, n);
    return n;
}

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

std::expected<Response, Failure> perform(const Request& request) {
    init_curl_once();
    // A new handle per request: nothing (connection, session, cookie) carries over.
    Easy easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy) return std::unexpected(Failure{CURLE_FAILED_INIT, "could not create an HTTP client"});
    CURL* h = easy.get();

    Sink sink;
    sink.handle = h;
    sink.keep = request.keep;
    char error[CURL_ERROR_SIZE] = {};
    HeaderList headers(nullptr, curl_slist_free_all);
    HeaderList connect_to(nullptr, curl_slist_free_all);

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for time-outs
    // HTTPS only, redirects included, so a redirect cannot downgrade the request.
    const char* protocols = request.plain_http ? "http,https" : "https";
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.ca_bundle.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_bundle.c_str());
    // An empty proxy turns proxies off, whatever the environment's *_proxy say.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    if (request.follow) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, http_max_redirects);
    }
    if (!request.connect_to.empty()) {
        connect_to.reset(curl_slist_append(nullptr, request.connect_to.c_str()));
        if (!connect_to) return std::unexpected(Failure{CURLE_OUT_OF_MEMORY, "could not pin the address"});
        curl_easy_setopt(h, CURLOPT_CONNECT_TO, connect_to.get());
    }
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.timeout_ms);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    const std::string agent = http_user_agent();
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    if (request.keep == Keep::body) {
        // Refuses at once a body announced as too large; on_body catches the rest.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(http_max_body));
    }
    for (const auto& line : request.headers) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown) return std::unexpected(Failure{CURLE_OUT_OF_MEMORY, "could not build the request headers"});
        headers.release();
        headers.reset(grown);
    }
    if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (request.body) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->c_str());
        // A moved address (301, 302) gets the same POST; turning it into a GET
        // would lose the report and still come back "delivered". 303 means the
        // POST was taken and asks for a GET, which stays as it is.
        curl_easy_setopt(h, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    }

    CURLcode code = curl_easy_perform(h);
    if (code == CURLE_WRITE_ERROR && sink.stopped) code = CURLE_OK;
    if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED)
        return std::unexpected(Failure{
            CURLE_FILESIZE_EXCEEDED, "the response body is larger than " + std::to_string(http_max_body) + " bytes"});
    if (code != CURLE_OK)
        return std::unexpected(
            Failure{code, std::string(curl_easy_strerror(code)) + (error[0] ? std::string(": ") + error : "")});

    Response response;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(sink.body);
    return response;
}

// The rule of fetch_text and post_json: a status of 400 or above is a failure.
HttpResult<Response> checked(std::expected<Response, Failure> response) {
    if (!response) return std::unexpected(std::move(response.error().text));
    if (response->status >= 400) return std::unexpected("HTTP status " + std::to_string(response->status));
    return std::move(*response);
}

HttpMessageFailure failure_kind(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpMessageFailure::timed_out;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
            return HttpMessageFailure::certificate;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return HttpMessageFailure::unreachable;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpMessageFailure::refused;
        default:
            return HttpMessageFailure::other;
    }
}

// CONNECT_TO's form: any name and port go to this address, on the same port.
std::string pinned(const std::string& address) {
    if (address.empty()) return {};
    return address.find(':') == std::string::npos ? "::" + address + ":" : "::[" + address + "]:";
}

}  // namespace

HttpResult<std::string> fetch_text(const std::string& url, const std::string& ca_bundle) {
    auto response = checked(perform({.url = url, .ca_bundle = ca_bundle}));
    if (!response) return std::unexpected(std::move(response.error()));
    return text::decode_utf8_lossy(response->body);
}

HttpResult<long> post_json(const std::string& url, const std::string& json, const std::string& ca_bundle) {
    auto response = checked(perform({.url = url,
                                     .ca_bundle = ca_bundle,
                                     .body = &json,
                                     .keep = Keep::status,
                                     .headers = {"Content-Type: application/json"}}));
    if (!response) return std::unexpected(std::move(response.error()));
    return response->status;
}

std::expected<long, HttpMessageError> post_message(const HttpMessage& message) {
    const bool plain = message.url.starts_with("http://");
    if (plain && message.connect_to.empty())
        return std::unexpected(HttpMessageError{HttpMessageFailure::refused, "http without a checked address"});
    std::vector<std::string> lines;
    for (const auto& [name, value] : message.headers) lines.push_back(name + ": " + value);
    // curl would add "Expect: 100-continue" to a larger body and wait for the server's word.
    lines.push_back("Expect:");
    auto response = perform({.url = message.url,
                             .ca_bundle = message.ca_bundle,
                             .body = &message.body,
                             .keep = Keep::drain,
                             .headers = std::move(lines),
                             .follow = false,
                             .plain_http = plain,
                             .timeout_ms = message.timeout_ms,
                             .connect_to = pinned(message.connect_to)});
    if (!response)
        return std::unexpected(HttpMessageError{failure_kind(response.error().code), std::move(response.error().text)});
    return response->status;
}

}  // namespace zemvo::platform
