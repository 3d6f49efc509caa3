// The Windows console: UTF-8 output code page and virtual-terminal processing for the log colours.
#include "platform/console.hpp"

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
}

} // namespace gemsight::platform
