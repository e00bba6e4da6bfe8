// post_alert through the real dispatcher against servers of the test's own on
// 127.0.0.1: HTTPS with the test authority handed to the command (as the
// program never is), and plain http, which only this network's own servers get.
#include "alerts/alert_commands.hpp"

#include "support/call_command.hpp"
#include "support/local_https_server.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace zemvo::alerts {
namespace {

using vendor_test::header;
using vendor_test::LocalHttpsServer;

// The topic stands for the secret an alert address may hold.
constexpr const char* topic = "/zemvo-k3y-9f2a";

Answer post(const std::string& kind, const std::string& url, const std::string& title, const std::string& body,
            const std::string& json = "{}") {
    CommandTable table;
    register_alert_commands(table, vendor_test::test_certs().ca().string());
    return vendor_test::call_command(table, "post_alert",
                                     {{"kind", kind}, {"url", url}, {"title", title}, {"body", body}, {"json", json}});
}

TEST(PostAlert, NtfyTakesTheTitleInAHeaderAndTheBodyAsText) {
    LocalHttpsServer server(Json{{topic, {{"status", 200}, {"body", R"({"id":"abc","event":"message"})"}}}});
    const Answer answer = post("ntfy", server.url(topic), "Phone may have a new private address",
                               "Phone (Maker) at 192.0.2.23\nsecond line");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, Json(true));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["path"], topic);
    EXPECT_EQ(header(requests[0], "title"), "Phone may have a new private address");
    EXPECT_EQ(header(requests[0], "content-type"), "text/plain; charset=utf-8");
    EXPECT_EQ(header(requests[0], "user-agent"), "Zemvo/1.0.16");
    EXPECT_EQ(requests[0]["body"], "Phone (Maker) at 192.0.2.23\nsecond line");
}

TEST(PostAlert, AWebhookGetsTheJson) {
    LocalHttpsServer server(Json{{"/api/webhook/zemvo", {{"status", 204}}}});
    const std::string json =
        R"({"title":"New device on your network","body":"Printer at 192.0.2.40","device":{"name":"Printer",)"
        R"("ip":"192.0.2.40","mac":"00:11:22:33:44:55","vendor":"Maker"},"event":"new","time":"2027-01-04T19:00:00.000Z"})";
    const Answer answer = post("webhook", server.url("/api/webhook/zemvo"), "ignored", "ignored", json);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, Json(true));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(header(requests[0], "content-type"), "application/json");
    EXPECT_EQ(header(requests[0], "title"), "<absent>");
    EXPECT_EQ(Json::parse(requests[0]["body"].get<std::string>()), Json::parse(json));
}

TEST(PostAlert, AnAnswerThatIsNotASuccessIsNamedButNeitherItsBodyNorTheAddress) {
    LocalHttpsServer server({{topic, {{"status", 403}, {"body", "forbidden: topic reserved"}}},
                             {"/moved", {{"status", 301}, {"location", "/elsewhere"}}},
                             {"/elsewhere", {{"status", 200}}}});
    struct Case {
        std::string path;
        std::string want;
    };
    const Case cases[] = {{topic, "Couldn't send the alert: the server answered 403"},
                          {"/moved", "Couldn't send the alert: the server answered 301"}};
    for (const auto& c : cases) {
        const Answer answer = post("ntfy", server.url(c.path), "t", "b");
        ASSERT_FALSE(answer) << c.path;
        EXPECT_EQ(answer.error(), c.want);
    }
    // The 301 was not followed: nothing reached /elsewhere.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["path"], topic);
    EXPECT_EQ(requests[1]["path"], "/moved");
}

TEST(PostAlert, ACertificateNoAuthorityVouchesForIsRefusedBeforeSending) {
    LocalHttpsServer stranger(Json{{topic, {{"status", 200}}}}, LocalHttpsServer::Identity::stranger);
    const Answer answer = post("ntfy", stranger.url(topic), "t", "b");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Couldn't send the alert: the server's certificate could not be verified");
    EXPECT_TRUE(stranger.requests().empty());
}

TEST(PostAlert, GivesUpAfterTenSeconds) {
    LocalHttpsServer server(Json{{topic, {{"hang", true}}}});
    const auto start = std::chrono::steady_clock::now();
    const Answer answer = post("ntfy", server.url(topic), "t", "b");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Couldn't send the alert: the server did not answer within 10 seconds");
    EXPECT_GE(took, std::chrono::milliseconds(9500));
    EXPECT_LT(took, std::chrono::seconds(15));
}

TEST(PostAlert, PlainHttpOnlyToThisNetwork) {
    LocalHttpsServer plain(Json{{topic, {{"status", 200}}}}, LocalHttpsServer::Identity::plain);
    const Answer local = post("ntfy", plain.url(topic), "On the home server", "b");
    ASSERT_TRUE(local) << local.error();
    ASSERT_EQ(plain.requests().size(), 1u);
    EXPECT_EQ(header(plain.requests()[0], "title"), "On the home server");
    // Refused before anything is sent (the addresses are literal, so not even
    // a name is looked up): the answer comes at once.
    for (const std::string url : {"http://203.0.113.7:9/zemvo-k3y-9f2a", "http://8.8.8.8/zemvo-k3y-9f2a",
                                  "HTTP://[2001:db8::1]/zemvo-k3y-9f2a"}) {
        const auto start = std::chrono::steady_clock::now();
        const Answer answer = post("ntfy", url, "t", "b");
        ASSERT_FALSE(answer) << url;
        EXPECT_EQ(answer.error(), "Couldn't send the alert: http is only for a server on your own network; use https");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << url;
    }
}

TEST(PostAlert, RefusesWhatIsNoAlert) {
    struct Case {
        std::string kind, url, json, want;
    };
    const Case cases[] = {
        {"email", "https://127.0.0.1:9/x", "{}", "Couldn't send the alert: the kind must be ntfy or webhook"},
        {"ntfy", "ftp://127.0.0.1/x", "{}", "Couldn't send the alert: the address is not an http or https address"},
        {"ntfy", "ntfy.sh/topic", "{}", "Couldn't send the alert: the address is not an http or https address"},
        {"webhook", "https://127.0.0.1:9/x", "not json",
         "Couldn't send the alert: the webhook's message is not a JSON object"},
        // Port 9 answers nothing here.
        {"ntfy", "https://127.0.0.1:9/x", "{}", "Couldn't send the alert: no server answered at that address"},
    };
    for (const auto& c : cases) {
        const Answer answer = post(c.kind, c.url, "t", "b", c.json);
        ASSERT_FALSE(answer) << c.kind << " " << c.url;
        EXPECT_EQ(answer.error(), c.want);
    }
    const Answer missing = vendor_test::call_command(
        [] {
            CommandTable t;
            register_alert_commands(t);
            return t;
        }(),
        "post_alert", {{"kind", "ntfy"}, {"url", "https://127.0.0.1:9/"}});
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("invalid args `title` for command `post_alert`")) << missing.error();
}

}  // namespace
}  // namespace zemvo::alerts
