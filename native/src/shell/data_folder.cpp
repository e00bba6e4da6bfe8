#include "shell/data_folder.hpp"

#include "program/app_identity.hpp"

namespace zemvo::shell {
namespace {

bool absolute(std::string_view path, char separator) {
    if (separator == '/') return path.starts_with('/');
    // C:\... or a network share \\server\share
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    return drive || path.starts_with("\\\\");
}

}  // namespace

std::optional<std::string> app_data_folder(std::string_view base, char separator) {
    if (!absolute(base, separator)) return std::nullopt;
    // Trailing separators go, but never the root's own.
    while (base.size() > 1 && (base.back() == separator || base.back() == '/') && !(base.size() == 3 && base[1] == ':'))
        base.remove_suffix(1);
    std::string out(base);
    if (out.back() != separator && out.back() != '/') out += separator;
    return out + program::kAppId;
}

std::optional<std::string> webview2_data_folder(std::string_view local_app_data) {
    auto folder = app_data_folder(local_app_data, '\\');
    if (folder) *folder += "\\WebView2";
    return folder;
}

}  // namespace zemvo::shell
