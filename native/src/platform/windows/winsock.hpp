#pragma once
// Winsock must be started once per process before any socket call.
namespace zemvo::platform::windows {

// True once Winsock 2.2 is ready; started on first use and kept.
bool winsock_ready();

}  // namespace zemvo::platform::windows
