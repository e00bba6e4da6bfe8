#pragma once
#include <expected>
#include <string>

namespace zemvo::shell {

// The page carried inside the executable, whole: Brotli-compressed in the
// Linux build (gtk/embedded_page_br.cpp), and plain in the Windows one
// (win32/embedded_page_raw.cpp), where no Brotli library is at hand.
std::expected<std::string, std::string> embedded_page();

}  // namespace zemvo::shell
