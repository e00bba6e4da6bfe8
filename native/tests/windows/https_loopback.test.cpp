// WinHTTP against a real HTTPS server on loopback, trusted through the
// system's own root store. tools/test-windows-https.sh starts the servers
// (one with a certificate from a test authority put in the store, one from an
// authority nobody trusts) and names them here; without them these are skipped.
#include "platform/http_fetch.hpp"

#include "bridge/json.hpp"
#include "windows/windows_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace zemvo::platform {
namespace {

struct Server {
    std::string base;  // https://127.0.0.1:PORT
    std::string log;   // its request log, one JSON line each
};

std::optional<Server> server(const char* base_name, const char* log_name) {
    const char* base = std::getenv(base_name);
    const char* log = std::getenv(log_name);
    if (base == nullptr || log == nullptr) return std::nullopt;
    return Server{base, log};
}

// The requests a server saw for one path.
std::vector<Json> requests(const Server& s, const std::string& path) {
    std::vector<Json> seen;
    std::istringstream lines(test_support::read_bytes(std::filesystem::path(s.log)).value_or(""));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        Json j = Json::parse(line);
        if (j["path"] == path) seen.push_back(std::move(j));
    }
    return seen;
}

class WindowsHttpsOnLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        trusted_ = server("ZEMVO_TEST_HTTPS", "ZEMVO_TEST_HTTPS_LOG");
        stranger_ = server("ZEMVO_TEST_HTTPS_STRANGER", "ZEMVO_TEST_HTTPS_STRANGER_LOG");
        if (!trusted_ || !stranger_) GTEST_SKIP() << "run by tools/test-windows-https.sh, which starts the servers";
    }
    std::optional<Server> trusted_, stranger_;
};

TEST_F(WindowsHttpsOnLoopback, GetsTheBodyWithTheProgramsOneHeader) {
    const auto body = fetch_text(trusted_->base + "/text");
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, "caf\xC3\xA9 1.0.17");
    const auto seen = requests(*trusted_, "/text");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["method"], "GET");
    const auto& headers = seen[0]["headers"];
    const auto agent = std::find(headers.begin(), headers.end(), "User-Agent");
    ASSERT_NE(agent, headers.end());
    EXPECT_EQ(*(agent + 1), "Zemvo/1.0.16");
}

TEST_F(WindowsHttpsOnLoopback, PostsJsonAndReportsTheStatus) {
    const auto status = post_json(trusted_->base + "/ping", R"({"id":"x"})");
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(*status, 201);
    const auto seen = requests(*trusted_, "/ping");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["method"], "POST");
    EXPECT_EQ(seen[0]["body"], R"({"id":"x"})");
    EXPECT_FALSE(post_json(trusted_->base + "/gone", "{}"));  // 410
}

TEST_F(WindowsHttpsOnLoopback, RefusesBodiesOverTenMebibytes) {
    const auto at_limit = fetch_text(trusted_->base + "/limit");
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(at_limit->size(), http_max_body);
    const auto over = fetch_text(trusted_->base + "/over");
    ASSERT_FALSE(over);  // announced by Content-Length
    EXPECT_EQ(over.error(), "the response body is larger than 10485760 bytes");
    const auto chunked = fetch_text(trusted_->base + "/over-chunked");
    ASSERT_FALSE(chunked);  // found while reading
    EXPECT_EQ(chunked.error(), "the response body is larger than 10485760 bytes");
}

TEST_F(WindowsHttpsOnLoopback, GivesUpAfterEightSecondsOverall) {
    // One server that never answers, one that sends its head and then stalls
    // in the body: the limit covers the whole request, not just connecting.
    const auto start = std::chrono::steady_clock::now();
    auto silent = std::async(std::launch::async, [&] { return fetch_text(trusted_->base + "/silent"); });
    auto stall = std::async(std::launch::async, [&] { return fetch_text(trusted_->base + "/stall"); });
    const auto silent_result = silent.get();
    const auto stall_result = stall.get();
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(silent_result);
    ASSERT_FALSE(stall_result);
    EXPECT_EQ(silent_result.error(), "the request took longer than 8 seconds");
    EXPECT_EQ(stall_result.error(), "the request took longer than 8 seconds");
    EXPECT_GE(took, std::chrono::milliseconds(http_timeout_ms - 500));
    EXPECT_LT(took, std::chrono::seconds(30));
}

TEST_F(WindowsHttpsOnLoopback, RefusesACertificateTheStoreDoesNotVouchFor) {
    const auto body = fetch_text(stranger_->base + "/");
    ASSERT_FALSE(body);
    EXPECT_TRUE(body.error().starts_with("request failed (WinHTTP error ")) << body.error();
    // Nothing was sent over the refused connection.
    EXPECT_TRUE(requests(*stranger_, "/").empty());
}

// A message (an alert) to a server the user named: headers of its own, no
// redirect followed, its own time-out, and the status whatever it is.
HttpMessage alert_to(const std::string& url, long timeout_ms = 10'000) {
    return {.url = url,
            .headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"Title", "Printer went offline"}},
            .body = "No answer at 192.0.2.40 in two rounds in a row",
            .timeout_ms = timeout_ms};
}

TEST_F(WindowsHttpsOnLoopback, PostsAMessageWithItsOwnHeadersAndFollowsNoRedirect) {
    const auto sent = post_message(alert_to(trusted_->base + "/alert"));
    ASSERT_TRUE(sent) << sent.error().detail;
    EXPECT_EQ(*sent, 200);
    const auto seen = requests(*trusted_, "/alert");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["method"], "POST");
    EXPECT_EQ(seen[0]["body"], "No answer at 192.0.2.40 in two rounds in a row");
    const auto& headers = seen[0]["headers"];
    const auto title = std::find(headers.begin(), headers.end(), "Title");
    ASSERT_NE(title, headers.end());
    EXPECT_EQ(*(title + 1), "Printer went offline");

    const auto forbidden = post_message(alert_to(trusted_->base + "/forbidden"));
    ASSERT_TRUE(forbidden) << forbidden.error().detail;
    EXPECT_EQ(*forbidden, 403);
    const auto moved = post_message(alert_to(trusted_->base + "/moved"));
    ASSERT_TRUE(moved) << moved.error().detail;
    EXPECT_EQ(*moved, 301);
    EXPECT_TRUE(requests(*trusted_, "/moved-to").empty());
}

TEST_F(WindowsHttpsOnLoopback, AMessageGivesUpAtItsOwnTimeOutAndRefusesAStranger) {
    const auto start = std::chrono::steady_clock::now();
    const auto silent = post_message(alert_to(trusted_->base + "/silent", 2000));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.error().why, HttpMessageFailure::timed_out) << silent.error().detail;
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    EXPECT_LT(took, std::chrono::seconds(8));

    const auto stranger = post_message(alert_to(stranger_->base + "/alert"));
    ASSERT_FALSE(stranger);
    EXPECT_EQ(stranger.error().why, HttpMessageFailure::certificate) << stranger.error().detail;
    EXPECT_TRUE(requests(*stranger_, "/alert").empty());
    // Plain http without an address checked by the caller is never sent.
    const auto plain = post_message(alert_to("http://127.0.0.1:9/alert"));
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().why, HttpMessageFailure::refused);
}

TEST_F(WindowsHttpsOnLoopback, PlainHttpGoesOnlyToTheCheckedAddressAndNamesItsServer) {
    const char* port = std::getenv("ZEMVO_TEST_HTTP_PLAIN_PORT");
    const auto plain = server("ZEMVO_TEST_HTTP_PLAIN_PORT", "ZEMVO_TEST_HTTP_PLAIN_LOG");
    ASSERT_TRUE(port && plain) << "tools/test-windows-https.sh names the plain server too";
    // The name in the address is one the caller resolved and checked; the
    // connection goes to the address it was resolved to.
    HttpMessage message = alert_to(std::string("http://nas.home.example:") + port + "/alert");
    message.connect_to = "127.0.0.1";
    const auto sent = post_message(message);
    ASSERT_TRUE(sent) << sent.error().detail;
    EXPECT_EQ(*sent, 200);
    const auto seen = requests(*plain, "/alert");
    ASSERT_EQ(seen.size(), 1u);
    const auto& headers = seen[0]["headers"];
    const auto host = std::find(headers.begin(), headers.end(), "Host");
    ASSERT_NE(host, headers.end());
    EXPECT_EQ(*(host + 1), std::string("nas.home.example:") + port);
}

}  // namespace
}  // namespace zemvo::platform
