// Name checks for profiles and their files: one path component, the same on Windows and Linux.
#include "profiles/profile_names.hpp"

#include "profiles/profile_errors.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace gemsight::profiles {

namespace {

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
        } else if (lead >= 0x80) {
            return false;
        }
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        // Overlong three- and four-byte forms, surrogates and code points past U+10FFFF.
        const auto second = length > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string upper_ascii(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return upper;
}

// Windows opens the device for these names whatever the extension ("NUL.png" is NUL).
bool is_reserved_device_name(std::string_view name) {
    const std::string stem = upper_ascii(name.substr(0, name.find('.')));
    static constexpr std::array<std::string_view, 6> devices{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(devices.begin(), devices.end(), stem) != devices.end()) {
        return true;
    }
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           std::isdigit(static_cast<unsigned char>(stem[3])) != 0;
}

} // namespace

std::string printable_name(std::string_view name) {
    const bool utf8 = is_valid_utf8(name);
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (text.size() >= MAX_NAME_BYTES && (byte & 0xC0) != 0x80) {
            text += "...";
            break;
        }
        if (byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80)) {
            text += fmt::format("\\x{:02X}", byte);
        } else {
            text.push_back(name[i]);
        }
    }
    return text;
}

std::string unsafe_name_reason(std::string_view name) {
    if (name.empty()) {
        return "it is empty";
    }
    if (name.size() > MAX_NAME_BYTES) {
        return fmt::format("it is longer than {} bytes", MAX_NAME_BYTES);
    }
    if (!is_valid_utf8(name)) {
        return "it is not UTF-8";
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return "it holds a control character";
        }
        if (std::string_view("/\\").find(c) != std::string_view::npos) {
            return "it holds a path separator";
        }
        if (std::string_view(":*?\"<>|").find(c) != std::string_view::npos) {
            return fmt::format("it holds '{}'", c);
        }
    }
    if (name == "." || name == "..") {
        return "it names a folder";
    }
    if (name.front() == ' ' || name.back() == ' ' || name.front() == '.' || name.back() == '.') {
        return "it begins or ends with a space or a dot";
    }
    if (is_reserved_device_name(name)) {
        return "it is a reserved Windows device name";
    }
    return {};
}

void check_profile_name(std::string_view name) {
    if (const auto reason = unsafe_name_reason(name); !reason.empty()) {
        throw ProfileError(fmt::format("invalid profile name '{}': {}", printable_name(name), reason));
    }
}

void check_template_name(std::string_view name) {
    auto reason = unsafe_name_reason(name);
    if (reason.empty() && !name.ends_with(TEMPLATE_EXTENSION)) {
        reason = "a template is a .png file";
    }
    if (!reason.empty()) {
        throw ProfileError(fmt::format("invalid template name '{}': {}", printable_name(name), reason));
    }
}

} // namespace gemsight::profiles
