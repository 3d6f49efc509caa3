#include "platform/win32/key_decoding.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace gemsight::platform::win32 {
namespace {

namespace vk = virtual_key;

std::optional<Win32Key> key_for(const std::string& text,
                                const CharacterKeyLookup& lookup = us_layout_character_key) {
    const auto combination = parse_key_combination(text);
    if (!combination) {
        return std::nullopt;
    }
    return win32_key_for(*combination, lookup);
}

TEST(Win32KeyFor, GemsightsHotkeysOnAUsKeyboard) {
    struct Case {
        std::string text;
        Win32Key expected;
    };
    const std::vector<Case> cases{
        {"[", {vk::oem_4, {}}},
        {"]", {vk::oem_6, {}}},
        {"\\", {vk::oem_5, {}}},
        {"=", {vk::oem_plus, {}}},
        {"alt+delete", {vk::delete_key, {.alt = true}}},
        {"Alt+Delete", {vk::delete_key, {.alt = true}}},
        {"ctrl+shift+F5", {vk::f1 + 4, {.ctrl = true, .shift = true}}},
        {"win+F24", {vk::f1 + 23, {.win = true}}},
        {"a", {vk::letter_a, {}}},
        {"A", {vk::letter_a, {.shift = true}}},
        {"+", {vk::oem_plus, {.shift = true}}},
        {"ctrl++", {vk::oem_plus, {.ctrl = true, .shift = true}}},
        {"page down", {vk::page_down, {}}},
        {"9", {vk::digit_0 + 9, {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_for(c.text), c.expected) << c.text;
    }
}

TEST(Win32KeyFor, NamesWithoutAKeyAreRefused) {
    for (const std::string text : {"F0", "F25", "f1x", "hyper", "delete2", "é"}) {
        EXPECT_EQ(key_for(text), std::nullopt) << text;
    }
}

// Characters come from the layout in use: on a German keyboard "]" is AltGr+9 (Ctrl+Alt), "=" is
// Shift+0, and a layout without the character refuses it.
TEST(Win32KeyFor, CharactersFollowTheKeyboardLayout) {
    const std::map<char, Win32Key> german{
        {']', {vk::digit_0 + 9, {.alt = true, .ctrl = true}}},
        {'=', {vk::digit_0, {.shift = true}}},
    };
    const CharacterKeyLookup lookup = [&](char c) -> std::optional<Win32Key> {
        const auto it = german.find(c);
        return it == german.end() ? std::nullopt : std::optional<Win32Key>(it->second);
    };
    EXPECT_EQ(key_for("]", lookup), (Win32Key{vk::digit_0 + 9, {.alt = true, .ctrl = true}}));
    EXPECT_EQ(key_for("shift+=", lookup), (Win32Key{vk::digit_0, {.shift = true}}));
    EXPECT_EQ(key_for("[", lookup), std::nullopt);
    EXPECT_EQ(key_for("alt+delete", lookup), (Win32Key{vk::delete_key, {.alt = true}}));
}

LowLevelKeyEvent down(unsigned key, bool alt_flag = false) {
    return {key, KeyTransition::press, alt_flag};
}
LowLevelKeyEvent up(unsigned key) {
    return {key, KeyTransition::release, false};
}

// A sequence of hook events and the presses the decoder reports for them, one slot per event.
struct Sequence {
    std::string name;
    std::vector<LowLevelKeyEvent> events;
    std::vector<std::optional<Win32Key>> expected;
};

TEST(KeyPressDecoder, ReadsHookEventsAsPressesWithTheirModifiers) {
    const Win32Key alt_delete{vk::delete_key, {.alt = true}};
    const Win32Key bracket{vk::oem_6, {}};
    const std::vector<Sequence> sequences{
        {"alt then delete, the hook's usual order",
         {down(vk::left_alt, true), down(vk::delete_key, true), up(vk::delete_key), up(vk::left_alt)},
         {std::nullopt, alt_delete, std::nullopt, std::nullopt}},
        {"side-neutral alt from injected input without the alt flag",
         {down(vk::alt), down(vk::delete_key), up(vk::delete_key), up(vk::alt), down(vk::delete_key)},
         {std::nullopt, alt_delete, std::nullopt, std::nullopt, Win32Key{vk::delete_key, {}}}},
        {"auto-repeat fires once",
         {down(vk::oem_6), down(vk::oem_6), down(vk::oem_6), up(vk::oem_6), down(vk::oem_6)},
         {bracket, std::nullopt, std::nullopt, std::nullopt, bracket}},
        {"modifiers alone are no presses",
         {down(vk::left_control), down(vk::right_shift), down(vk::left_win), up(vk::left_win)},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"every modifier held",
         {down(vk::right_control), down(vk::left_shift), down(vk::right_win), down(vk::right_alt, true),
          down(vk::oem_6, true)},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt,
          Win32Key{vk::oem_6, {.alt = true, .ctrl = true, .shift = true, .win = true}}}},
        {"a released modifier no longer counts",
         {down(vk::left_shift), up(vk::left_shift), down(vk::oem_6)},
         {std::nullopt, std::nullopt, bracket}},
        {"out-of-range key codes are ignored", {down(0x1FF), up(0x1FF)}, {std::nullopt, std::nullopt}},
    };
    for (const Sequence& sequence : sequences) {
        KeyPressDecoder decoder;
        ASSERT_EQ(sequence.events.size(), sequence.expected.size()) << sequence.name;
        for (std::size_t i = 0; i < sequence.events.size(); ++i) {
            EXPECT_EQ(decoder.feed(sequence.events[i]), sequence.expected[i])
                << sequence.name << ", event " << i;
        }
    }
}

// A release the hook never saw (Win+L locks the screen while Win is down) must not leave the key held.
TEST(KeyPressDecoder, ForgetsKeysTheSystemSaysAreUp) {
    KeyPressDecoder decoder;
    (void)decoder.feed(down(vk::left_win));
    (void)decoder.feed(down(vk::oem_6));
    EXPECT_EQ(decoder.feed(down(vk::oem_6)), std::nullopt) << "still held: a repeat";
    decoder.forget_released([](unsigned) { return false; });
    EXPECT_EQ(decoder.feed(down(vk::oem_6)), (Win32Key{vk::oem_6, {}}));
    decoder.forget_released([](unsigned key) { return key == vk::oem_6; });
    EXPECT_EQ(decoder.feed(down(vk::oem_6)), std::nullopt) << "the system still has it down";
}

} // namespace
} // namespace gemsight::platform::win32
