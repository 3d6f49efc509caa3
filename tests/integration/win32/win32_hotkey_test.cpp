// The low-level keyboard hook against keys injected with SendInput: bound combinations reach their
// handlers on the facility's thread, other combinations do not, the keys still go on to the window
// in front, and unbinding unhooks.
#include "platform/win32/win32_hotkey_facility.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gemsight::platform::win32 {
namespace {

using namespace std::chrono_literals;

// What the handlers saw, awaited without polling.
class Presses {
public:
    core::HotkeyHandler handler() {
        return [this](const std::string& key) {
            {
                const std::lock_guard lock(mutex_);
                keys_.push_back(key);
                threads_.push_back(std::this_thread::get_id());
            }
            changed_.notify_all();
        };
    }
    bool wait_for_count(std::size_t count, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return keys_.size() >= count; });
    }
    std::vector<std::string> keys() {
        const std::lock_guard lock(mutex_);
        return keys_;
    }
    std::vector<std::thread::id> threads() {
        const std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> keys_;
    std::vector<std::thread::id> threads_;
};

INPUT key(WORD virtual_key, bool release = false) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtual_key;
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    return input;
}

void send(std::vector<INPUT> inputs) {
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
}

// A visible window of the test's own in front, counting the key presses that reach it.
class KeyCountingWindow {
public:
    KeyCountingWindow() {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = &procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"GemsightHotkeyTestWindow";
        RegisterClassW(&window_class);
        window_ =
            CreateWindowExW(0, window_class.lpszClassName, L"hotkey test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            50, 50, 300, 200, nullptr, nullptr, window_class.hInstance, nullptr);
        SetForegroundWindow(window_);
        SetFocus(window_);
    }
    ~KeyCountingWindow() { DestroyWindow(window_); }
    KeyCountingWindow(const KeyCountingWindow&) = delete;
    KeyCountingWindow& operator=(const KeyCountingWindow&) = delete;

    // Pumps this thread's messages until `count` presses of `virtual_key` arrived or the time is up.
    bool wait_for_presses(WPARAM virtual_key, int count, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (presses(virtual_key) < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        return true;
    }

private:
    static int presses(WPARAM virtual_key) {
        int n = 0;
        for (const WPARAM seen : seen_keys) {
            n += seen == virtual_key ? 1 : 0;
        }
        return n;
    }
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
            seen_keys.push_back(wparam);
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }
    static inline std::vector<WPARAM> seen_keys;
    HWND window_ = nullptr;
};

TEST(Win32HotkeyFacility, InjectedKeysReachTheirHandlersAndStillReachTheWindow) {
    KeyCountingWindow window;
    Presses presses;
    Win32HotkeyFacility facility;
    ASSERT_TRUE(facility.bind("]", presses.handler()));
    ASSERT_TRUE(facility.bind("alt+delete", presses.handler()));
    ASSERT_TRUE(facility.bind("\\", presses.handler()));

    send({key(VK_OEM_6), key(VK_OEM_6, true)});
    ASSERT_TRUE(presses.wait_for_count(1)) << "the hook did not see an injected ']'";
    // Not bound as pressed: Delete alone, and "]" with Ctrl held.
    send({key(VK_DELETE), key(VK_DELETE, true)});
    send({key(VK_CONTROL), key(VK_OEM_6), key(VK_OEM_6, true), key(VK_CONTROL, true)});
    send({key(VK_MENU), key(VK_DELETE), key(VK_DELETE, true), key(VK_MENU, true)});
    ASSERT_TRUE(presses.wait_for_count(2));
    send({key(VK_OEM_5), key(VK_OEM_5, true)});
    ASSERT_TRUE(presses.wait_for_count(3));
    EXPECT_EQ(presses.keys(), (std::vector<std::string>{"]", "alt+delete", "\\"}));
    for (const auto& id : presses.threads()) {
        EXPECT_NE(id, std::this_thread::get_id()) << "handlers run on the facility's thread";
    }
    // The hook never swallows: every "]" went on to the window in front.
    EXPECT_TRUE(window.wait_for_presses(VK_OEM_6, 2));

    facility.unbind_all();
    send({key(VK_OEM_6), key(VK_OEM_6, true)});
    EXPECT_TRUE(window.wait_for_presses(VK_OEM_6, 3)) << "the key still reaches the window";
    EXPECT_FALSE(presses.wait_for_count(4, 500ms)) << "unbound: the handler no longer runs";
}

// A handler that unbinds (the exit hotkey ends the server, which unbinds) must not deadlock.
TEST(Win32HotkeyFacility, AHandlerMayUnbindEverything) {
    Win32HotkeyFacility facility;
    Presses presses;
    auto record = presses.handler();
    ASSERT_TRUE(facility.bind("alt+delete", [&](const std::string& text) {
        facility.unbind_all();
        record(text);
    }));
    send({key(VK_MENU), key(VK_DELETE), key(VK_DELETE, true), key(VK_MENU, true)});
    ASSERT_TRUE(presses.wait_for_count(1));
    send({key(VK_MENU), key(VK_DELETE), key(VK_DELETE, true), key(VK_MENU, true)});
    EXPECT_FALSE(presses.wait_for_count(2, 500ms));
    // Binding again starts a fresh hook.
    ASSERT_TRUE(facility.bind("]", presses.handler()));
    send({key(VK_OEM_6), key(VK_OEM_6, true)});
    EXPECT_TRUE(presses.wait_for_count(2));
}

TEST(Win32HotkeyFacility, KeysWithoutAKeyAreRefused) {
    Win32HotkeyFacility facility;
    EXPECT_FALSE(facility.bind("hyper+x", [](const std::string&) {}));
    EXPECT_FALSE(facility.bind("F99", [](const std::string&) {}));
    EXPECT_FALSE(facility.bind("", [](const std::string&) {}));
}

} // namespace
} // namespace gemsight::platform::win32
