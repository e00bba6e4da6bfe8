// The request convention against a local HTTPS server (127.0.0.1 only) that
// the test starts with certificates from a throw-away authority.
#include "platform/http_fetch.hpp"

#include "support/local_https_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>

namespace zemvo::platform {
namespace {

using vendor_test::header;
using vendor_test::header_names;
using vendor_test::LocalHttpsServer;
using vendor_test::ScopedEnv;

std::string ca() { return vendor_test::test_certs().ca().string(); }

TEST(FetchText, GetsTheBodyWithTheProgramsOneHeader) {
    LocalHttpsServer server(Json{{"/text", {{"body", "caf\u00e9 1.0.17"}}}});
    const auto body = fetch_text(server.url("/text"), ca());
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, "caf\xC3\xA9 1.0.17");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "GET");
    EXPECT_EQ(requests[0]["path"], "/text");
    EXPECT_EQ(header(requests[0], "user-agent"), "Zemvo/1.0.16");
    EXPECT_EQ(header_names(requests[0]), (std::set<std::string>{"host", "user-agent", "accept"}));
}

TEST(FetchText, DecodesInvalidUtf8WithReplacementCharacters) {
    LocalHttpsServer server(Json{{"/bad", {{"hex", "61ff62c3"}}}});
    const auto body = fetch_text(server.url("/bad"), ca());
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(FetchText, StatusFromFourHundredUpIsAFailure) {
    LocalHttpsServer server({{"/ok", {{"status", 299}, {"body", "fine"}}},
                             {"/gone", {{"status", 410}, {"body", "gone"}}},
                             {"/broken", {{"status", 500}, {"body", "oops"}}}});
    const auto ok = fetch_text(server.url("/ok"), ca());
    EXPECT_TRUE(ok) << ok.error();
    EXPECT_FALSE(fetch_text(server.url("/missing"), ca()));  // 404
    EXPECT_FALSE(fetch_text(server.url("/gone"), ca()));
    EXPECT_FALSE(fetch_text(server.url("/broken"), ca()));
}

TEST(FetchText, FollowsFiveRedirectsButNotSix) {
    Json routes = {{"/end", {{"body", "arrived"}}}};
    // /hop6 → /hop5 → ... → /hop1 → /end: /hopN needs N redirects.
    for (int n = 1; n <= 6; ++n)
        routes["/hop" + std::to_string(n)] = {{"status", n % 2 ? 302 : 301},
                                              {"location", n == 1 ? "/end" : "/hop" + std::to_string(n - 1)},
                                              {"body", "moved"}};  // not part of the final body
    LocalHttpsServer server(routes);
    const auto five = fetch_text(server.url("/hop5"), ca());
    ASSERT_TRUE(five) << five.error();
    EXPECT_EQ(*five, "arrived");
    EXPECT_FALSE(fetch_text(server.url("/hop6"), ca()));
}

TEST(FetchText, RefusesARedirectAwayFromHttps) {
    LocalHttpsServer server(Json{{"/down", {{"status", 302}, {"location", "http://127.0.0.1:9/"}}}});
    EXPECT_FALSE(fetch_text(server.url("/down"), ca()));
}

TEST(FetchText, RefusesBodiesOverTenMebibytes) {
    const int limit = static_cast<int>(http_max_body);
    LocalHttpsServer server({{"/limit", {{"fill", {limit, "a"}}}},
                             {"/over", {{"fill", {limit + 1, "a"}}}},
                             {"/over-chunked", {{"fill", {limit + 1, "a"}}, {"chunked", true}}}});
    const auto at_limit = fetch_text(server.url("/limit"), ca());
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(at_limit->size(), http_max_body);
    EXPECT_FALSE(fetch_text(server.url("/over"), ca()));          // announced by Content-Length
    EXPECT_FALSE(fetch_text(server.url("/over-chunked"), ca()));  // found while reading
}

TEST(FetchText, RefusesACertificateFromAnUnknownAuthority) {
    LocalHttpsServer stranger({{"/", {{"body", "hello"}}}}, LocalHttpsServer::Identity::stranger);
    const auto body = fetch_text(stranger.url("/"), ca());
    ASSERT_FALSE(body);
    EXPECT_TRUE(stranger.requests().empty());  // nothing was sent over the refused connection
    // Nor do the system's roots vouch for it.
    EXPECT_FALSE(fetch_text(stranger.url("/")));
}

TEST(FetchText, UsesNoProxyWhateverTheEnvironmentSays) {
    LocalHttpsServer server(Json{{"/direct", {{"body", "no proxy"}}}});
    // Port 9 on this machine answers nothing: a proxy there would fail the request.
    ScopedEnv a("https_proxy", "http://127.0.0.1:9"), b("HTTPS_PROXY", "http://127.0.0.1:9"),
        c("ALL_PROXY", "http://127.0.0.1:9"), d("all_proxy", "http://127.0.0.1:9"), e("no_proxy", std::nullopt),
        f("NO_PROXY", std::nullopt);
    const auto body = fetch_text(server.url("/direct"), ca());
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, "no proxy");
}

TEST(FetchText, GivesUpAfterEightSecondsOverall) {
    // One server that never answers, one that sends its head and then stalls
    // in the body: the limit covers the whole request, not just connecting.
    LocalHttpsServer server({{"/silent", {{"hang", true}}}, {"/stall", {{"drip", true}, {"body", "abc"}}}});
    const auto start = std::chrono::steady_clock::now();
    auto silent = std::async(std::launch::async, [&] { return fetch_text(server.url("/silent"), ca()); });
    auto stall = std::async(std::launch::async, [&] { return fetch_text(server.url("/stall"), ca()); });
    EXPECT_FALSE(silent.get());
    EXPECT_FALSE(stall.get());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(http_timeout_ms - 500));
    EXPECT_LT(took, std::chrono::seconds(30));
}

TEST(PostJson, SendsTheBodyAsJsonAndReportsTheStatus) {
    LocalHttpsServer server({{"/ok", {{"status", 200}, {"body", std::string(1000, 'x')}}},
                             {"/empty", {{"status", 204}}},
                             {"/moved", {{"status", 301}, {"location", "/temporary"}}},
                             {"/temporary", {{"status", 307}, {"location", "/empty"}}},
                             {"/fail", {{"status", 500}}}});
    const std::string body = R"({"app":"zemvo"})";
    EXPECT_EQ(post_json(server.url("/ok"), body, ca()).value_or(-1), 200);
    EXPECT_EQ(post_json(server.url("/empty"), body, ca()).value_or(-1), 204);
    EXPECT_EQ(post_json(server.url("/moved"), body, ca()).value_or(-1), 204);
    EXPECT_FALSE(post_json(server.url("/fail"), body, ca()));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 6u);
    // The report follows a moved address as the same POST.
    for (const Json& r : requests) {
        EXPECT_EQ(r["method"], "POST") << r["path"];
        EXPECT_EQ(r["body"], body) << r["path"];
    }
    const Json& first = requests[0];
    EXPECT_EQ(first["method"], "POST");
    EXPECT_EQ(first["body"], body);
    EXPECT_EQ(header(first, "content-type"), "application/json");
    EXPECT_EQ(header(first, "user-agent"), "Zemvo/1.0.16");
    EXPECT_EQ(header_names(first),
              (std::set<std::string>{"host", "user-agent", "accept", "content-type", "content-length"}));
}

TEST(PostJson, ConnectionRefusedIsAFailure) {
    // Port 9 (discard) is not listening here.
    EXPECT_FALSE(post_json("https://127.0.0.1:9/", "{}", ca()));
}

TEST(PostMessage, PlainHttpGoesOnlyToTheCheckedAddressAndNamesItsServer) {
    LocalHttpsServer plain(Json{{"/alert", {{"status", 200}}}}, LocalHttpsServer::Identity::plain);
    const std::string port = plain.host().substr(plain.host().find(':') + 1);
    // The name is never looked up here: the caller resolved and checked it,
    // and the connection goes to the address it gave.
    const auto sent = post_message({.url = "http://nas.home.example:" + port + "/alert",
                                    .headers = {{"Title", "t"}},
                                    .body = "b",
                                    .connect_to = "127.0.0.1"});
    ASSERT_TRUE(sent) << sent.error().detail;
    EXPECT_EQ(*sent, 200);
    const auto requests = plain.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(header(requests[0], "host"), "nas.home.example:" + port);
    EXPECT_EQ(header(requests[0], "expect"), "<absent>");
    // Without a checked address, plain http is not sent at all.
    const auto refused = post_message({.url = plain.url("/alert"), .body = "b"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().why, HttpMessageFailure::refused);
    EXPECT_EQ(plain.requests().size(), 1u);
}

TEST(PostMessage, AnAnswerCutOffAtItsCapStillCountsAsTheStatus) {
    LocalHttpsServer server(Json{{"/big", {{"status", 200}, {"fill", {4 * 1024 * 1024, "a"}}}}});
    const auto sent = post_message({.url = server.url("/big"), .body = "b", .ca_bundle = ca()});
    ASSERT_TRUE(sent) << sent.error().detail;
    EXPECT_EQ(*sent, 200);
}

}  // namespace
}  // namespace zemvo::platform
