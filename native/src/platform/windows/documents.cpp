#include "platform/documents.hpp"

#include "platform/windows/wide.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <system_error>

namespace zemvo::platform {

std::optional<std::filesystem::path> documents_folder() {
    // No KF_FLAG_CREATE: a Documents folder the user removed stays removed.
    wchar_t* found = nullptr;
    const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &found);
    std::optional<std::filesystem::path> folder;
    if (SUCCEEDED(hr) && found != nullptr) folder = std::filesystem::path(std::wstring(found));
    ::CoTaskMemFree(found);
    std::error_code ec;
    if (!folder || !std::filesystem::is_directory(*folder, ec)) return std::nullopt;
    return folder;
}

}  // namespace zemvo::platform
