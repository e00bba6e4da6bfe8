#include "platform/http_fetch.hpp"

#include "text/utf8.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace zemvo::platform {
namespace {

struct Request {
    const std::string& url;
    const std::string& ca_bundle;
    const std::string* json = nullptr;  // set: POST it
};

struct Response {
    long status = 0;
    std::string body;
};

// Where the body goes while it arrives.
struct Sink {
    CURL* handle = nullptr;
    bool keep = true;        // false: the caller wants the status only
    bool too_large = false;  // stopped at the size limit
    bool stopped = false;    // stopped on purpose once the final status was known
    std::string body;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (!sink.keep) {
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

HttpResult<Response> perform(const Request& request) {
    init_curl_once();
    // A new handle per request: nothing (connection, session, cookie) carries over.
    Easy easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy) return std::unexpected("could not create an HTTP client");
    CURL* h = easy.get();

    Sink sink;
    sink.handle = h;
    sink.keep = request.json == nullptr;
    char error[CURL_ERROR_SIZE] = {};
    HeaderList headers(nullptr, curl_slist_free_all);

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for time-outs
    // HTTPS only, redirects included, so a redirect cannot downgrade the request.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.ca_bundle.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_bundle.c_str());
    // An empty proxy turns proxies off, whatever the environment's *_proxy say.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, http_max_redirects);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, http_timeout_ms);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    const std::string agent = http_user_agent();
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    if (sink.keep) {
        // Refuses at once a body announced as too large; on_body catches the rest.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(http_max_body));
    } else {
        headers.reset(curl_slist_append(nullptr, "Content-Type: application/json"));
        if (!headers) return std::unexpected("could not build the request headers");
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.json->size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.json->c_str());
        // A moved address (301, 302) gets the same POST; turning it into a GET
        // would lose the report and still come back "delivered". 303 means the
        // POST was taken and asks for a GET, which stays as it is.
        curl_easy_setopt(h, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    }

    CURLcode code = curl_easy_perform(h);
    if (code == CURLE_WRITE_ERROR && sink.stopped) code = CURLE_OK;
    if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED)
        return std::unexpected("the response body is larger than " + std::to_string(http_max_body) + " bytes");
    if (code != CURLE_OK)
        return std::unexpected(std::string(curl_easy_strerror(code)) + (error[0] ? std::string(": ") + error : ""));

    Response response;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    if (response.status >= 400) return std::unexpected("HTTP status " + std::to_string(response.status));
    response.body = std::move(sink.body);
    return response;
}

}  // namespace

HttpResult<std::string> fetch_text(const std::string& url, const std::string& ca_bundle) {
    auto response = perform({url, ca_bundle});
    if (!response) return std::unexpected(std::move(response.error()));
    return text::decode_utf8_lossy(response->body);
}

HttpResult<long> post_json(const std::string& url, const std::string& json, const std::string& ca_bundle) {
    auto response = perform({url, ca_bundle, &json});
    if (!response) return std::unexpected(std::move(response.error()));
    return response->status;
}

}  // namespace zemvo::platform
