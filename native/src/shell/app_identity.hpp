#pragma once
// The program's identity and its one window, fixed at build time.
namespace zemvo::shell {

inline constexpr const char* kProductName = "Zemvo";
inline constexpr const char* kAppId = "com.velkarn.zemvo";
inline constexpr const char* kDescription = "Drag-and-drop home network map with auto trace";

inline constexpr const char* kWindowLabel = "main";
inline constexpr const char* kWindowTitle = "Zemvo - Version 1";
inline constexpr int kInitialWidth = 1280;
inline constexpr int kInitialHeight = 800;
inline constexpr int kMinWidth = 800;
inline constexpr int kMinHeight = 500;

// The page is served from the program's own scheme, never from a file or a server.
inline constexpr const char* kScheme = "zemvo";
inline constexpr const char* kStartUri = "zemvo://app/index.html";

}  // namespace zemvo::shell
