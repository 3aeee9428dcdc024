#pragma once
// WideText: the updater's text is UTF-8 throughout; the system's wide calls on
// Windows take UTF-16. Windows only.

#include <cstddef>
#include <string>

namespace WideText {

// Empty for empty text.
std::wstring fromUtf8(const std::string& text);
// Empty for empty text or text the system cannot convert.
std::string toUtf8(const wchar_t* text, std::size_t length);

} // namespace WideText
