// The Windows console: UTF-8 output code page, virtual-terminal processing for the log colours, and
// QuickEdit off.
#include "platform/console.hpp"

#include "platform/win32/console_input_mode.hpp"

#include <windows.h>

#include <cstdio>

namespace gemsight::platform {

namespace {

// Reported on standard error rather than through the logger: logging is not set up yet.
void report(const char* call) {
    std::fprintf(stderr, "%s failed (error %lu): log text may show garbled or without colours\n", call,
                 GetLastError());
}

void enable_virtual_terminal(DWORD which) {
    const HANDLE output = GetStdHandle(which);
    DWORD mode = 0;
    if (output == nullptr || output == INVALID_HANDLE_VALUE || GetConsoleMode(output, &mode) == 0) {
        return; // not a console: a file or a pipe takes the bytes as they are
    }
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
        SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
        report("SetConsoleMode(ENABLE_VIRTUAL_TERMINAL_PROCESSING)");
    }
}

static_assert(win32::CONSOLE_INSERT_MODE == ENABLE_INSERT_MODE);
static_assert(win32::CONSOLE_QUICK_EDIT_MODE == ENABLE_QUICK_EDIT_MODE);
static_assert(win32::CONSOLE_EXTENDED_FLAGS == ENABLE_EXTENDED_FLAGS);

// A click into the console window would start a selection, and every console write would wait for its
// end: the console sink writes from a queue of its own, but the selection is still best not started.
void disable_quick_edit() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE || GetConsoleMode(input, &mode) == 0) {
        return; // input is not a console
    }
    const DWORD wanted = win32::console_mode_without_quick_edit(mode);
    if (wanted != mode && SetConsoleMode(input, wanted) == 0) {
        std::fprintf(stderr,
                     "SetConsoleMode(without QuickEdit) failed (error %lu): a click into the console "
                     "window may pause the log until the selection ends\n",
                     GetLastError());
    }
}

} // namespace

void prepare_console() {
    if (GetConsoleWindow() == nullptr) {
        return;
    }
    if (SetConsoleOutputCP(CP_UTF8) == 0) {
        report("SetConsoleOutputCP(CP_UTF8)");
    }
    enable_virtual_terminal(STD_OUTPUT_HANDLE);
    enable_virtual_terminal(STD_ERROR_HANDLE);
    disable_quick_edit();
}

} // namespace gemsight::platform
