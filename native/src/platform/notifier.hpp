#pragma once
// Desktop notifications: one short message beside the user's other programs,
// shown even while the window is minimised. The shell decides what a click on
// one does (it raises the window); the notifier only reports the click.
#include <expected>
#include <functional>
#include <string>

namespace zemvo::platform {

// Shows one notification; fails with a reason when the desktop would not take it.
using Notifier = std::function<std::expected<void, std::string>(const std::string& title, const std::string& body)>;

// The desktop's own notifications (Linux: the session bus's notification
// service; Windows: a balloon from the notification area).
std::expected<void, std::string> show_notification(const std::string& title, const std::string& body);

// Called when the user clicks one of the program's notifications, on the
// thread that runs the program's event loop. Set once, before the first
// notification; an empty function ignores clicks.
void on_notification_clicked(std::function<void()> handler);

}  // namespace zemvo::platform
