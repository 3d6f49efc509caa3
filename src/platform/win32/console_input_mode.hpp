// The console input mode Gemsight runs with: QuickEdit off, so a click into the console window does
// not start a selection that holds every console write (and every thread that logs) until it ends.
// Pure arithmetic on the mode bits, built everywhere so its tests run on every build.
#pragma once

#include <cstdint>

namespace gemsight::platform::win32 {

// The Windows console mode bits involved (wincon.h).
inline constexpr std::uint32_t CONSOLE_INSERT_MODE = 0x0020;     // ENABLE_INSERT_MODE
inline constexpr std::uint32_t CONSOLE_QUICK_EDIT_MODE = 0x0040; // ENABLE_QUICK_EDIT_MODE
inline constexpr std::uint32_t CONSOLE_EXTENDED_FLAGS = 0x0080;  // ENABLE_EXTENDED_FLAGS

// The mode to set for `current` without QuickEdit. SetConsoleMode reads the QuickEdit and insert bits
// only when ENABLE_EXTENDED_FLAGS is set, and then takes both as given: the flag is set, QuickEdit
// cleared, and the player's insert mode and every other bit kept as they are. Nothing to change (the
// same value) when QuickEdit is already off and the flag was already set.
[[nodiscard]] std::uint32_t console_mode_without_quick_edit(std::uint32_t current);

} // namespace gemsight::platform::win32
