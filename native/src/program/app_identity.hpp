#pragma once
// The program's identity and its one window, fixed at build time. Below every
// folder that names the program: the shells, the notifier, the command line.
namespace zemvo::program {

inline constexpr const char* kProductName = "Zemvo";
inline constexpr const char* kAppId = "com.velkarn.zemvo";
inline constexpr const char* kDescription = "Drag-and-drop home network map with auto trace";
inline constexpr const char* kPublisher = "Velkarn";

inline constexpr const char* kWindowLabel = "main";
inline constexpr const char* kWindowTitle = "Zemvo - Version 1";
inline constexpr int kInitialWidth = 1280;
inline constexpr int kInitialHeight = 800;
inline constexpr int kMinWidth = 800;
inline constexpr int kMinHeight = 500;

}  // namespace zemvo::program
