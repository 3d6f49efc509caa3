// UTF-8 (everywhere in Gemsight) to and from UTF-16 (the wide Win32 calls), at the system boundary.
#pragma once

#include <string>
#include <string_view>

namespace gemsight::platform::win32 {

// Invalid sequences become U+FFFD instead of failing: window titles are other programs' text.
[[nodiscard]] std::wstring to_wide(std::string_view utf8);
[[nodiscard]] std::string to_utf8(std::wstring_view utf16);

} // namespace gemsight::platform::win32
