// Key texts as hotkeys name them ("]", "alt+delete", "ctrl+shift+F5"), split into modifiers and a key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gemsight::platform {

struct KeyCombination {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool super = false;
    std::string key; // the key's own name as written: "]", "delete", "F5"

    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

// Parts are joined by "+"; modifier names (alt, ctrl/control, shift, super/win/windows) are matched
// without regard to case, and the last part is the key ("+" itself may be that key). Nothing for an
// empty text, an empty part, an unknown modifier or a key without a name.
[[nodiscard]] std::optional<KeyCombination> parse_key_combination(std::string_view text);

} // namespace gemsight::platform
