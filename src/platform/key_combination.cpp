// Key texts as hotkeys name them ("]", "alt+delete", "ctrl+shift+F5"), split into modifiers and a key.
#include "platform/key_combination.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace gemsight::platform {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

bool apply_modifier(std::string_view name, KeyCombination& combination) {
    const std::string lowered = lower(name);
    if (lowered == "alt") {
        combination.alt = true;
    } else if (lowered == "ctrl" || lowered == "control") {
        combination.ctrl = true;
    } else if (lowered == "shift") {
        combination.shift = true;
    } else if (lowered == "super" || lowered == "win" || lowered == "windows") {
        combination.super = true;
    } else {
        return false;
    }
    return true;
}

} // namespace

std::optional<KeyCombination> parse_key_combination(std::string_view text) {
    text = trim(text);
    if (text.empty()) {
        return std::nullopt;
    }
    KeyCombination combination;
    // "+" alone, or a combination ending in "++", names the plus key itself.
    std::string_view modifiers;
    if (text == "+") {
        combination.key = "+";
    } else if (text.size() >= 2 && text.substr(text.size() - 2) == "++") {
        combination.key = "+";
        modifiers = text.substr(0, text.size() - 2);
    } else {
        const auto last_plus = text.rfind('+');
        if (last_plus == std::string_view::npos) {
            combination.key = std::string(text);
        } else {
            combination.key = std::string(trim(text.substr(last_plus + 1)));
            modifiers = text.substr(0, last_plus);
        }
        if (combination.key.empty()) {
            return std::nullopt;
        }
    }
    if (!modifiers.empty() || text.size() > combination.key.size()) {
        std::size_t start = 0;
        while (start <= modifiers.size()) {
            const auto end = std::min(modifiers.find('+', start), modifiers.size());
            if (!apply_modifier(trim(modifiers.substr(start, end - start)), combination)) {
                return std::nullopt;
            }
            start = end + 1;
        }
    }
    return combination;
}

} // namespace gemsight::platform
