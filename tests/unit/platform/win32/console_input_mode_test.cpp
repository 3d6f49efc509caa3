#include "platform/win32/console_input_mode.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace gemsight::platform::win32 {
namespace {

struct ModeCase {
    const char* name;
    std::uint32_t current;
    std::uint32_t expected;
};

// The bits of an input mode besides the three involved: processed, line and echo input, window and
// mouse input, auto position (wincon.h).
constexpr std::uint32_t OTHER_BITS = 0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x0100;

TEST(ConsoleInputMode, QuickEditGoesAndTheExtendedFlagMakesTheChangeCount) {
    const ModeCase cases[] = {
        // A console window's default: QuickEdit and insert mode on, the flag reported.
        {"default", OTHER_BITS | CONSOLE_INSERT_MODE | CONSOLE_QUICK_EDIT_MODE | CONSOLE_EXTENDED_FLAGS,
         OTHER_BITS | CONSOLE_INSERT_MODE | CONSOLE_EXTENDED_FLAGS},
        // Without the flag, clearing QuickEdit alone would be ignored: the flag is added.
        {"no flag", OTHER_BITS | CONSOLE_INSERT_MODE | CONSOLE_QUICK_EDIT_MODE,
         OTHER_BITS | CONSOLE_INSERT_MODE | CONSOLE_EXTENDED_FLAGS},
        // The player's overtype mode stays: with the flag set, a missing insert bit would turn it off,
        // so it is kept exactly as read.
        {"overtype", OTHER_BITS | CONSOLE_QUICK_EDIT_MODE | CONSOLE_EXTENDED_FLAGS,
         OTHER_BITS | CONSOLE_EXTENDED_FLAGS},
        // Already without QuickEdit: nothing changes.
        {"already off", 0x0007 | CONSOLE_EXTENDED_FLAGS, 0x0007 | CONSOLE_EXTENDED_FLAGS},
        {"bare", 0, CONSOLE_EXTENDED_FLAGS},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(console_mode_without_quick_edit(c.current), c.expected) << c.name;
    }
}

} // namespace
} // namespace gemsight::platform::win32
