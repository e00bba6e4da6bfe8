#pragma once
#include <windows.h>

#include <string>

namespace zemvo::shell::win32 {

// A failed COM call in words: the system failure text for one that carries a
// Windows error code, the system's message and the HRESULT in hexadecimal
// for the rest.
std::string hresult_text(HRESULT result);

}  // namespace zemvo::shell::win32
