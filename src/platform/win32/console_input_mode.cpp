// The console input mode without QuickEdit.
#include "platform/win32/console_input_mode.hpp"

namespace gemsight::platform::win32 {

std::uint32_t console_mode_without_quick_edit(std::uint32_t current) {
    return (current | CONSOLE_EXTENDED_FLAGS) & ~CONSOLE_QUICK_EDIT_MODE;
}

} // namespace gemsight::platform::win32
