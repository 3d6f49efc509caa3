// The start-up console set-up on a real console (one of the test's own): QuickEdit ends up off, and the
// player's insert mode stays as it was.
#include "platform/console.hpp"

#include <gtest/gtest.h>

#include <windows.h>

namespace gemsight::platform {
namespace {

// A console made for the test, its input handle standing in as the process's standard input.
class OwnConsole {
public:
    OwnConsole() : previous_input_(GetStdHandle(STD_INPUT_HANDLE)) {
        had_console_ = GetConsoleWindow() != nullptr;
        if (!had_console_) {
            FreeConsole(); // a console without a window (Wine's on a terminal) cannot show a selection
            if (AllocConsole() == 0) {
                return;
            }
        }
        input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
        if (input_ != INVALID_HANDLE_VALUE) {
            SetStdHandle(STD_INPUT_HANDLE, input_);
        }
    }
    ~OwnConsole() {
        SetStdHandle(STD_INPUT_HANDLE, previous_input_);
        if (input_ != INVALID_HANDLE_VALUE) {
            CloseHandle(input_);
        }
        if (!had_console_) {
            FreeConsole();
        }
    }
    OwnConsole(const OwnConsole&) = delete;
    OwnConsole& operator=(const OwnConsole&) = delete;

    [[nodiscard]] HANDLE input() const { return input_; }

private:
    HANDLE previous_input_;
    HANDLE input_ = INVALID_HANDLE_VALUE;
    bool had_console_ = false;
};

TEST(WindowsConsole, StartUpTurnsQuickEditOffAndKeepsTheInsertMode) {
    const OwnConsole console;
    DWORD mode = 0;
    if (console.input() == INVALID_HANDLE_VALUE || GetConsoleMode(console.input(), &mode) == 0 ||
        GetConsoleWindow() == nullptr) {
        GTEST_SKIP() << "no console window can be made here (Wine needs a display for one)";
    }
    for (const DWORD insert : {DWORD{0}, DWORD{ENABLE_INSERT_MODE}}) {
        ASSERT_NE(SetConsoleMode(console.input(), (mode & ~ENABLE_INSERT_MODE) | ENABLE_EXTENDED_FLAGS |
                                                      ENABLE_QUICK_EDIT_MODE | insert),
                  0);
        DWORD before = 0;
        ASSERT_NE(GetConsoleMode(console.input(), &before), 0);
        ASSERT_NE(before & ENABLE_QUICK_EDIT_MODE, 0U) << "the console keeps no QuickEdit state to test";
        prepare_console();
        DWORD after = 0;
        ASSERT_NE(GetConsoleMode(console.input(), &after), 0);
        EXPECT_EQ(after & ENABLE_QUICK_EDIT_MODE, 0U) << "insert " << insert;
        EXPECT_EQ(after & ENABLE_INSERT_MODE, insert);
    }
}

} // namespace
} // namespace gemsight::platform
