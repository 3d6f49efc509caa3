// The environment block on Windows: the wide-character block, converted to UTF-8 (the narrow
// environ copy is in the ANSI code page and would garble non-ASCII values).
#include "config/environment_block.hpp"

#include <windows.h>

#include <string_view>

namespace gemsight::config {

namespace {

std::string to_utf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                          nullptr);
    return utf8;
}

} // namespace

std::vector<std::string> environment_block() {
    std::vector<std::string> entries;
    wchar_t* block = ::GetEnvironmentStringsW();
    if (block == nullptr) {
        return entries;
    }
    // NUL-separated entries ending with an empty one.
    for (const wchar_t* entry = block; *entry != L'\0';) {
        const std::wstring_view text(entry);
        entries.push_back(to_utf8(text));
        entry += text.size() + 1;
    }
    ::FreeEnvironmentStringsW(block);
    return entries;
}

} // namespace gemsight::config
