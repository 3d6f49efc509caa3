// A path from UTF-8 text. Built from char8_t, so the text stays UTF-8 on every system: a narrow
// string given to std::filesystem is read in the system's code page on Windows.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace gemsight::core {

[[nodiscard]] inline std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

// A path as UTF-8 text, for logs and messages: path::string() gives the code page's text on Windows.
[[nodiscard]] inline std::string utf8_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

} // namespace gemsight::core
