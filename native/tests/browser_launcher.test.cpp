#include "actions/browser_launcher.hpp"

#include "support/actions_support.hpp"

#include <gtest/gtest.h>

namespace zemvo::actions {
namespace {

using test_support::RecordingLauncher;

TEST(BrowserLauncher, PageAddressTrimsThenReadsTheAddressStrictly) {
    struct Case {
        const char* ip;
        bool https;
        const char* url;  // nullptr: rejected
    };
    const Case cases[]{
        {"10.0.0.1", false, "http://10.0.0.1"},
        {"  10.0.0.1  ", false, "http://10.0.0.1"},
        {"\t192.168.1.1\r\n", true, "https://192.168.1.1"},
        {"\xE3\x80\x80" "192.168.1.1" "\xC2\xA0", false, "http://192.168.1.1"},  // ideographic and no-break spaces
        {"255.255.255.255", true, "https://255.255.255.255"},
        {"192.168.1.300", false, nullptr},
        {"192.168.001.1", false, nullptr},
        {"router.local", false, nullptr},
        {"", false, nullptr},
        {"   ", true, nullptr},
        {"10.0.0", false, nullptr},
        {"10.0.0.1/24", false, nullptr},
        {"10.0.0.1:8080", false, nullptr},
        {"http://10.0.0.1", false, nullptr},
        {"10.0 .0.1", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.ip + "]");
        const auto url = page_address(c.ip, c.https);
        if (c.url == nullptr) {
            EXPECT_FALSE(url.has_value()) << *url;
        } else {
            EXPECT_EQ(url, std::optional<std::string>(c.url));
        }
    }
}

TEST(BrowserLauncher, ARejectedAddressStartsNothing) {
    for (const char* ip : {"192.168.1.300", "", "router.local", "10.0.0.1; rm -rf ~"}) {
        RecordingLauncher rec;
        rec.installed = {"firefox", "xdg-open"};
        const Answer answer = open_browser(rec.launcher(), ip, "firefox", false);
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), "That is not a valid IPv4 address.");
        EXPECT_TRUE(rec.looked_up.empty());
        EXPECT_TRUE(rec.tried.empty());
    }
}

TEST(BrowserLauncher, ChosenBrowserElseTheDefaultOne) {
    struct Case {
        const char* what;
        const char* choice;
        std::set<std::string> installed;
        std::set<std::string> broken;
        std::vector<std::string> looked_up;
        std::vector<std::string> tried;  // program names, in order; the last one started
    };
    const std::set<std::string> all{"google-chrome", "chromium", "microsoft-edge", "firefox", "firefox-esr", "xdg-open"};
    const std::vector<Case> cases{
        {"edge", "edge", all, {}, {"microsoft-edge"}, {"microsoft-edge"}},
        {"chrome", "chrome", all, {}, {"google-chrome"}, {"google-chrome"}},
        {"chrome as chromium", "chrome", {"chromium", "xdg-open"}, {}, {"google-chrome", "chromium"}, {"chromium"}},
        {"firefox-esr", "firefox", {"firefox-esr", "xdg-open"}, {}, {"firefox", "firefox-esr"}, {"firefox-esr"}},
        {"chosen one missing", "edge", {"xdg-open"}, {}, {"microsoft-edge", "xdg-open"}, {"xdg-open"}},
        {"chosen one fails to start", "firefox", {"firefox", "xdg-open"}, {"firefox"},
         {"firefox", "firefox-esr", "xdg-open"}, {"firefox", "xdg-open"}},
        {"default", "default", all, {}, {"xdg-open"}, {"xdg-open"}},
        {"case matters", "Chrome", all, {}, {"xdg-open"}, {"xdg-open"}},
        {"unknown browser", "opera", all, {}, {"xdg-open"}, {"xdg-open"}},
        {"empty choice", "", all, {}, {"xdg-open"}, {"xdg-open"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingLauncher rec;
        rec.installed = c.installed;
        rec.broken = c.broken;
        const Answer answer = open_browser(rec.launcher(), " 10.0.0.1 ", c.choice, false);
        ASSERT_TRUE(answer.has_value()) << answer.error();
        EXPECT_EQ(*answer, Json(nullptr));
        EXPECT_EQ(rec.looked_up, c.looked_up);
        ASSERT_EQ(rec.tried.size(), c.tried.size());
        for (std::size_t i = 0; i < c.tried.size(); ++i) {
            EXPECT_EQ(rec.tried[i].program, "/stand-in/" + c.tried[i]);
            EXPECT_EQ(rec.tried[i].args, std::vector<std::string>{"http://10.0.0.1"});
        }
    }
}

TEST(BrowserLauncher, FailsOnlyWhenEvenTheFallbackCannotStart) {
    RecordingLauncher missing;
    missing.installed = {"firefox"};
    missing.broken = {"firefox"};
    Answer answer = open_browser(missing.launcher(), "10.0.0.1", "firefox", true);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), test_support::not_found_text);

    RecordingLauncher broken;
    broken.installed = {"xdg-open"};
    broken.broken = {"xdg-open"};
    answer = open_browser(broken.launcher(), "10.0.0.1", "default", true);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), "Exec format error (os error 8)");
    EXPECT_EQ(broken.tried.at(0).args, std::vector<std::string>{"https://10.0.0.1"});
}

}  // namespace
}  // namespace zemvo::actions
