#pragma once
// Where each engine keeps the page's storage: a folder named by the
// application identifier under the user's own data folder, so the map
// survives restarts and never lands beside the program (which may sit in a
// folder the user cannot write).
#include <optional>
#include <string>
#include <string_view>

namespace zemvo::shell {

// base + separator + the application identifier; none when base is empty or
// not absolute, so that a missing variable never puts the data in the
// current folder.
std::optional<std::string> app_data_folder(std::string_view base, char separator);

// WebView2's user-data folder under %LOCALAPPDATA%:
// LOCALAPPDATA\com.velkarn.zemvo\WebView2.
std::optional<std::string> webview2_data_folder(std::string_view local_app_data);

}  // namespace zemvo::shell
