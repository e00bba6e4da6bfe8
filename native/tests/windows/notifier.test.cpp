// A balloon from the notification area, as far as Wine shows one. Wine gives
// the icon a place only where a desktop with a notification area runs; where
// none does, the call must still answer, with the text the page shows before
// it falls back to its own message. Clicks cannot be made here.
#include "platform/notifier.hpp"
#include "platform/windows/balloon_icons.hpp"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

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

TEST(WindowsNotifier, EachBalloonsIconGoesWithItsOwnBalloonOnly) {
    using Up = std::deque<unsigned>;
    windows::BalloonIcons icons(3);
    const unsigned a = icons.next_id(), b = icons.next_id();
    EXPECT_EQ(icons.shown(a), std::nullopt);
    EXPECT_EQ(icons.shown(b), std::nullopt);
    EXPECT_NE(a, b);
    // The earlier balloon times out: the later stays.
    EXPECT_TRUE(icons.gone(a));
    EXPECT_EQ(icons.up(), Up{b});
    // Its second word (a hide after the time-out), or a stranger's id, deletes nothing.
    EXPECT_FALSE(icons.gone(a));
    EXPECT_FALSE(icons.gone(0xFFFF));
    // Past the bound the oldest goes.
    const unsigned c = icons.next_id(), d = icons.next_id(), e = icons.next_id();
    EXPECT_EQ(icons.shown(c), std::nullopt);
    EXPECT_EQ(icons.shown(d), std::nullopt);
    EXPECT_EQ(icons.shown(e), std::optional<unsigned>(b));
    EXPECT_EQ(icons.up(), (Up{c, d, e}));
    // Ids stay within the word the shell gives back, and never 0.
    for (int i = 0; i < 0xFFFF * 2; ++i) {
        const unsigned id = icons.next_id();
        ASSERT_TRUE(id >= 1 && id <= 0xFFFF) << id;
    }
}

// The notification area tells the notifier's window what became of each
// balloon: its own message, with the event in the low word and the icon's id
// in the high word, as NOTIFYICON_VERSION_4 gives them.
constexpr UINT kIconMessage = WM_APP + 1;

// The ids of the notifier's icons that the notification area still holds.
std::vector<UINT> live_icons(HWND window) {
    std::vector<UINT> ids;
    for (UINT id = 1; id <= 256; ++id) {
        NOTIFYICONDATAW d{};
        d.cbSize = sizeof d;
        d.hWnd = window;
        d.uID = id;
        if (Shell_NotifyIconW(NIM_MODIFY, &d)) ids.push_back(id);
    }
    return ids;
}

TEST(WindowsNotifier, AnEarlierBalloonGoingTakesNoLaterOneWithIt) {
    // Two new devices in one round: two balloons, one just after the other.
    const auto first = show_notification("New device on your network", "printer at 192.168.1.5");
    const auto second = show_notification("New device on your network", "tv at 192.168.1.150");
    if (!first || !second) GTEST_SKIP() << "no notification area: " << (first ? second.error() : first.error());
    HWND window = FindWindowW(L"ZemvoNotifier", nullptr);
    ASSERT_NE(window, nullptr);
    const auto shown = live_icons(window);
    ASSERT_FALSE(shown.empty());
    // The earliest balloon times out (or is hidden) while the later is up.
    SendMessageW(window, kIconMessage, 0, MAKELPARAM(NIN_BALLOONTIMEOUT, shown.front()));
    const auto left = live_icons(window);
    EXPECT_FALSE(left.empty()) << "the later balloon's icon went with the earlier balloon";
    for (const UINT id : left) SendMessageW(window, kIconMessage, 0, MAKELPARAM(NIN_BALLOONHIDE, id));
    // Each icon goes with its own balloon: none is left behind.
    EXPECT_EQ(live_icons(window), std::vector<UINT>{});
}

}  // namespace
}  // namespace zemvo::platform
