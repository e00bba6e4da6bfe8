// What one alert sends (ntfy's header and text, a webhook's JSON) and the
// words for what became of it.
#include "alerts/alert_message.hpp"

#include <gtest/gtest.h>

namespace zemvo::alerts {
namespace {

using platform::HttpMessageError;
using platform::HttpMessageFailure;

TEST(AlertMessage, HeaderValuesCannotAddALineAndSayUnicodeInRfc2047) {
    struct Case {
        std::string text;
        std::size_t cap;
        std::string want;
    };
    const Case cases[] = {
        {"New device on your network", 250, "New device on your network"},
        {"Evil\r\nX-Injected: 1", 250, "Evil  X-Injected: 1"},
        {"tab\there\x7F", 250, "tab here"},
        {"  padded  ", 250, "padded"},
        {"Café", 250, "=?UTF-8?B?Q2Fmw6k=?="},
        // Cut at a character's edge: the two bytes of é do not fit in four.
        {"Caf\xC3\xA9", 4, "Caf"},
        {"abcdef", 3, "abc"},
        // Bytes that are not UTF-8 arrive as U+FFFD.
        {"a\xFF", 250, "=?UTF-8?B?Ye+/vQ==?="},
        {"", 250, ""},
        // A name that spells an encoded word is sent encoded, not decoded by the server.
        {"=?UTF-8?B?SGk=?=", 250, "=?UTF-8?B?PT9VVEYtOD9CP1NHaz0/PQ==?="},
    };
    for (const auto& c : cases) EXPECT_EQ(header_value(c.text, c.cap), c.want) << c.text;
}

TEST(AlertMessage, NtfyGetsTheTitleAsAHeaderAndTheBodyAsText) {
    const auto content = alert_content(AlertKind::ntfy, "Phone may have a new private address",
                                       "Phone at 192.0.2.23", "{}");
    ASSERT_TRUE(content) << content.error();
    using H = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(content->headers, (H{{"Content-Type", "text/plain; charset=utf-8"},
                                   {"Title", "Phone may have a new private address"}}));
    EXPECT_EQ(content->body, "Phone at 192.0.2.23");
    // A long body is cut to what ntfy keeps as a message, not turned into an attachment.
    const auto long_one = alert_content(AlertKind::ntfy, "", std::string(5000, 'x'), "");
    ASSERT_TRUE(long_one);
    EXPECT_EQ(long_one->body.size(), alert_body_cap);
    EXPECT_EQ(long_one->headers.size(), 1u);  // no empty Title
}

TEST(AlertMessage, AWebhookTakesAJsonObjectOnly) {
    const std::string json = R"({"title":"t","body":"b","event":"new"})";
    const auto content = alert_content(AlertKind::webhook, "t", "b", json);
    ASSERT_TRUE(content) << content.error();
    EXPECT_EQ(content->body, json);
    EXPECT_EQ(content->headers,
              (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/json"}}));
    for (const char* bad : {"", "[1]", "\"text\"", "{\"a\":", "null"}) {
        const auto refused = alert_content(AlertKind::webhook, "t", "b", bad);
        ASSERT_FALSE(refused) << bad;
        EXPECT_EQ(refused.error(), "Couldn't send the alert: the webhook's message is not a JSON object") << bad;
    }
}

TEST(AlertMessage, KindsByName) {
    EXPECT_EQ(alert_kind("ntfy"), AlertKind::ntfy);
    EXPECT_EQ(alert_kind("webhook"), AlertKind::webhook);
    EXPECT_EQ(alert_kind("Webhook"), std::nullopt);
    EXPECT_EQ(alert_kind("gotify"), std::nullopt);
}

TEST(AlertMessage, FailureTextsNameTheAnswerOrWhatWentWrong) {
    using Sent = std::expected<long, HttpMessageError>;
    const auto error = [](HttpMessageFailure why) { return Sent(std::unexpected(HttpMessageError{why, "detail"})); };
    struct Case {
        Sent sent;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {200, std::nullopt},
        {204, std::nullopt},
        {403, "Couldn't send the alert: the server answered 403"},
        {301, "Couldn't send the alert: the server answered 301"},
        {500, "Couldn't send the alert: the server answered 500"},
        {error(HttpMessageFailure::timed_out), "Couldn't send the alert: the server did not answer within 10 seconds"},
        {error(HttpMessageFailure::certificate), "Couldn't send the alert: the server's certificate could not be verified"},
        {error(HttpMessageFailure::unreachable), "Couldn't send the alert: no server answered at that address"},
        {error(HttpMessageFailure::refused), "Couldn't send the alert: the address is not an http or https address"},
        {error(HttpMessageFailure::other), "Couldn't send the alert: the request failed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(alert_failure(c.sent), c.want) << c.want.value_or("arrived");
        // The detail may name the address, which may hold a secret.
        if (const auto text = alert_failure(c.sent)) {
            EXPECT_EQ(text->find("detail"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace zemvo::alerts
