// A balloon from the notification area, as far as Wine shows one. Wine gives
// the icon a place only where a desktop with a notification area runs; where
// none does, the call must still answer, with the text the page shows before
// it falls back to its own message. Clicks cannot be made here.
#include "platform/notifier.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zemvo::platform {
namespace {

void shown_or_told(const std::expected<void, std::string>& result) {
    if (result) return;
    EXPECT_TRUE(result.error().starts_with("Couldn't show a desktop notification: ")) << result.error();
    // A failure the system gave no reason for is told in words, never as "Success".
    EXPECT_FALSE(result.error().ends_with("(os error 0)")) << result.error();
}

TEST(WindowsNotifier, ABalloonIsShownOrRefusedInWordsAndLongTextIsCutNotRefused) {
    on_notification_clicked([] {});
    const auto first = show_notification("New device on your network", "kitchen-cam (Espressif) at 192.168.1.44");
    shown_or_told(first);
    // Longer than a balloon holds: cut, not refused for its length.
    std::string body;
    for (int i = 0; i < 400; ++i) body += "\u00e9\U0001F600";
    const auto second = show_notification(std::string(200, 'T'), body);
    shown_or_told(second);
    // Where the first was shown, so is the second: it uses the same icon.
    if (first) {
        EXPECT_TRUE(second.has_value()) << second.error();
    }
    on_notification_clicked({});
}

}  // namespace
}  // namespace zemvo::platform
