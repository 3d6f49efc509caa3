// Key texts to Windows virtual keys, and low-level hook events to key presses with their modifiers.
#include "platform/win32/key_decoding.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

namespace gemsight::platform::win32 {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

constexpr std::array<std::pair<std::string_view, unsigned>, 24> named_keys{{
    {"delete", virtual_key::delete_key},
    {"del", virtual_key::delete_key},
    {"insert", virtual_key::insert},
    {"home", virtual_key::home},
    {"end", virtual_key::end},
    {"page up", virtual_key::page_up},
    {"pageup", virtual_key::page_up},
    {"page down", virtual_key::page_down},
    {"pagedown", virtual_key::page_down},
    {"left", virtual_key::left},
    {"up", virtual_key::up},
    {"right", virtual_key::right},
    {"down", virtual_key::down},
    {"space", virtual_key::space},
    {"tab", virtual_key::tab},
    {"enter", virtual_key::enter},
    {"return", virtual_key::enter},
    {"backspace", virtual_key::backspace},
    {"escape", virtual_key::escape},
    {"esc", virtual_key::escape},
    {"pause", virtual_key::pause},
    {"print screen", virtual_key::print_screen},
    {"plus", virtual_key::oem_plus},
    {"minus", virtual_key::oem_minus},
}};

std::optional<unsigned> function_key(std::string_view name) {
    if (name.size() < 2 || name.size() > 3 || name.front() != 'f') {
        return std::nullopt;
    }
    int number = 0;
    for (const char c : name.substr(1)) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 24) {
        return std::nullopt;
    }
    return virtual_key::f1 + static_cast<unsigned>(number - 1);
}

} // namespace

std::optional<Win32Key> us_layout_character_key(char character) {
    const auto c = static_cast<unsigned char>(character);
    if (std::isalpha(c) != 0) {
        return Win32Key{virtual_key::letter_a + static_cast<unsigned>(std::tolower(c) - 'a'),
                        {.shift = std::isupper(c) != 0}};
    }
    if (std::isdigit(c) != 0) {
        return Win32Key{virtual_key::digit_0 + static_cast<unsigned>(c - '0'), {}};
    }
    constexpr std::string_view plain = " ;=,-./`[\\]'";
    constexpr std::array<unsigned, 12> plain_keys{
        virtual_key::space,     virtual_key::oem_1,      virtual_key::oem_plus, virtual_key::oem_comma,
        virtual_key::oem_minus, virtual_key::oem_period, virtual_key::oem_2,    virtual_key::oem_3,
        virtual_key::oem_4,     virtual_key::oem_5,      virtual_key::oem_6,    virtual_key::oem_7};
    if (const auto at = plain.find(character); at != std::string_view::npos) {
        return Win32Key{plain_keys[at], {}};
    }
    constexpr std::string_view shifted = ":+<_>?~{|}\"";
    constexpr std::array<unsigned, 11> shifted_keys{
        virtual_key::oem_1,      virtual_key::oem_plus, virtual_key::oem_comma, virtual_key::oem_minus,
        virtual_key::oem_period, virtual_key::oem_2,    virtual_key::oem_3,     virtual_key::oem_4,
        virtual_key::oem_5,      virtual_key::oem_6,    virtual_key::oem_7};
    if (const auto at = shifted.find(character); at != std::string_view::npos) {
        return Win32Key{shifted_keys[at], {.shift = true}};
    }
    constexpr std::string_view shifted_digits = ")!@#$%^&*(";
    if (const auto at = shifted_digits.find(character); at != std::string_view::npos) {
        return Win32Key{virtual_key::digit_0 + static_cast<unsigned>(at), {.shift = true}};
    }
    return std::nullopt;
}

std::optional<Win32Key> win32_key_for(const KeyCombination& combination, const CharacterKeyLookup& lookup) {
    std::optional<Win32Key> key;
    const std::string name = lower(combination.key);
    if (combination.key.size() == 1) {
        key = lookup ? lookup(combination.key.front()) : us_layout_character_key(combination.key.front());
    } else if (const auto function = function_key(name)) {
        key = Win32Key{*function, {}};
    } else {
        const auto named = std::find_if(named_keys.begin(), named_keys.end(),
                                        [&](const auto& entry) { return entry.first == name; });
        if (named != named_keys.end()) {
            key = Win32Key{named->second, {}};
        }
    }
    if (!key) {
        return std::nullopt;
    }
    key->modifiers.alt = key->modifiers.alt || combination.alt;
    key->modifiers.ctrl = key->modifiers.ctrl || combination.ctrl;
    key->modifiers.shift = key->modifiers.shift || combination.shift;
    key->modifiers.win = key->modifiers.win || combination.super;
    return key;
}

bool is_modifier_key(unsigned virtual_key) {
    switch (virtual_key) {
    case virtual_key::shift:
    case virtual_key::control:
    case virtual_key::alt:
    case virtual_key::left_win:
    case virtual_key::right_win:
    case virtual_key::left_shift:
    case virtual_key::right_shift:
    case virtual_key::left_control:
    case virtual_key::right_control:
    case virtual_key::left_alt:
    case virtual_key::right_alt:
        return true;
    default:
        return false;
    }
}

Modifiers KeyPressDecoder::held_modifiers(bool alt_flag) const {
    const auto held = [this](unsigned a, unsigned b, unsigned c) { return held_[a] || held_[b] || held_[c]; };
    return {
        .alt = alt_flag || held(virtual_key::alt, virtual_key::left_alt, virtual_key::right_alt),
        .ctrl = held(virtual_key::control, virtual_key::left_control, virtual_key::right_control),
        .shift = held(virtual_key::shift, virtual_key::left_shift, virtual_key::right_shift),
        .win = held_[virtual_key::left_win] || held_[virtual_key::right_win],
    };
}

std::optional<Win32Key> KeyPressDecoder::feed(const LowLevelKeyEvent& event) {
    if (event.virtual_key >= held_.size()) {
        return std::nullopt;
    }
    bool& held = held_[event.virtual_key];
    if (event.transition == KeyTransition::release) {
        held = false;
        return std::nullopt;
    }
    const bool repeat = held;
    held = true;
    if (repeat || is_modifier_key(event.virtual_key)) {
        return std::nullopt;
    }
    return Win32Key{event.virtual_key, held_modifiers(event.alt_flag)};
}

void KeyPressDecoder::forget_released(const std::function<bool(unsigned virtual_key)>& is_down) {
    for (unsigned key = 0; key < held_.size(); ++key) {
        if (held_[key] && !is_down(key)) {
            held_[key] = false;
        }
    }
}

} // namespace gemsight::platform::win32
