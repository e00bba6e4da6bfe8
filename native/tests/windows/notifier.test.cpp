// A balloon from the notification area, as far as Wine shows one: the icon
// is taken and the call answers; clicks cannot be made here.
#include "platform/notifier.hpp"

#include <gtest/gtest.h>

namespace zemvo::platform {
namespace {

TEST(WindowsNotifier, ShowsABalloonAndShowsTheNextOnTheSameIcon) {
    on_notification_clicked([] {});
    const auto first = show_notification("New device on your network", "kitchen-cam (Espressif) at 192.168.1.44");
    ASSERT_TRUE(first.has_value()) << first.error();
    // Longer than a balloon holds: cut, not refused.
    std::string body;
    for (int i = 0; i < 400; ++i) body += "\u00e9\U0001F600";
    const auto second = show_notification(std::string(200, 'T'), body);
    EXPECT_TRUE(second.has_value()) << second.error();
    on_notification_clicked({});
}

}  // namespace
}  // namespace zemvo::platform
