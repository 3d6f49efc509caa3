// Global hotkeys on Windows: WH_KEYBOARD_LL on a hook thread, handlers on a dispatch thread.
#include "platform/win32/win32_hotkey_facility.hpp"

#include "logging/logger.hpp"
#include "platform/win32/win32_error.hpp"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace gemsight::platform::win32 {

namespace {

struct Binding {
    std::string text;
    Win32Key key;
    core::HotkeyHandler handler;
};

struct Press {
    std::string text;
    core::HotkeyHandler handler;
};

} // namespace

std::optional<Win32Key> system_layout_character_key(char character) {
    const SHORT scan = VkKeyScanW(static_cast<wchar_t>(static_cast<unsigned char>(character)));
    if (scan == -1) {
        return std::nullopt;
    }
    const auto shift_state = static_cast<unsigned>((scan >> 8) & 0xFF);
    return Win32Key{
        static_cast<unsigned>(scan & 0xFF),
        {.alt = (shift_state & 4U) != 0, .ctrl = (shift_state & 2U) != 0, .shift = (shift_state & 1U) != 0}};
}

// The two threads and the bindings they share. Destroying it unhooks and joins both threads; it must
// not be destroyed on one of them.
class Win32HotkeyFacility::Running {
public:
    Running() {
        std::promise<DWORD> installed;
        auto result = installed.get_future();
        hook_thread_ = std::thread([this, &installed] { run_hook(installed); });
        const DWORD error = result.get();
        if (error != ERROR_SUCCESS) {
            hook_thread_.join();
            throw_error("SetWindowsHookExW(WH_KEYBOARD_LL)", error);
        }
        dispatch_thread_ = std::thread([this] { run_dispatch(); });
    }

    ~Running() {
        request_stop();
        if (hook_thread_.joinable()) {
            hook_thread_.join();
        }
        if (dispatch_thread_.joinable()) {
            dispatch_thread_.join();
        }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    [[nodiscard]] bool is_dispatch_thread() const {
        return dispatch_thread_.get_id() == std::this_thread::get_id();
    }

    void add(Binding binding) {
        const std::lock_guard lock(mutex_);
        bindings_.push_back(std::move(binding));
    }

    // Unhooks (the hook thread's loop ends) and lets the dispatch thread finish the handler it runs.
    void request_stop() {
        // Once only: a second stop (the destructor after a handler's unbind) finds the thread gone.
        const DWORD hook_thread = hook_thread_id_.exchange(0);
        if (hook_thread != 0 && PostThreadMessageW(hook_thread, WM_QUIT, 0, 0) == 0) {
            warn_last_error("PostThreadMessageW(WM_QUIT)");
        }
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            pending_.clear();
        }
        wake_.notify_all();
    }

private:
    // The hook procedure has no context argument; it always runs on the thread that installed it.
    static thread_local Running* hook_owner;

    static LRESULT CALLBACK hook_procedure(int code, WPARAM message, LPARAM data) {
        if (code == HC_ACTION && hook_owner != nullptr) {
            const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
            const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            hook_owner->on_key({event->vkCode, press ? KeyTransition::press : KeyTransition::release,
                                (event->flags & LLKHF_ALTDOWN) != 0});
        }
        // Every key goes on to the window in front, hotkey or not.
        return CallNextHookEx(nullptr, code, message, data);
    }

    void run_hook(std::promise<DWORD>& installed) {
        hook_owner = this;
        // A thread has a message queue once it has called a message function; the quit message
        // posted by request_stop() needs one.
        MSG message{};
        PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        hook_thread_id_ = GetCurrentThreadId();
        const HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &hook_procedure, GetModuleHandleW(nullptr), 0);
        if (hook == nullptr) {
            hook_thread_id_ = 0;
            installed.set_value(GetLastError());
            return;
        }
        installed.set_value(ERROR_SUCCESS);
        for (;;) {
            const BOOL got = GetMessageW(&message, nullptr, 0, 0);
            if (got == 0) {
                break; // WM_QUIT
            }
            if (got == -1) {
                warn_last_error("GetMessageW(hotkey hook)");
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (UnhookWindowsHookEx(hook) == 0) {
            warn_last_error("UnhookWindowsHookEx");
        }
        hook_owner = nullptr;
    }

    void on_key(const LowLevelKeyEvent& event) {
        // Keys released while the hook could not see them (the secure desktop of Ctrl+Alt+Del or
        // Win+L) would otherwise stay held for good.
        if (event.transition == KeyTransition::press) {
            decoder_.forget_released([](unsigned virtual_key) {
                return (GetAsyncKeyState(static_cast<int>(virtual_key)) & 0x8000) != 0;
            });
        }
        const auto pressed = decoder_.feed(event);
        if (!pressed) {
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            for (const Binding& binding : bindings_) {
                if (binding.key == *pressed) {
                    pending_.push_back({binding.text, binding.handler});
                }
            }
        }
        wake_.notify_all();
    }

    void run_dispatch() {
        for (;;) {
            Press press;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
                if (stopping_) {
                    return;
                }
                press = std::move(pending_.front());
                pending_.pop_front();
            }
            try {
                press.handler(press.text);
            } catch (const std::exception& e) {
                logging::logger().error("Hotkey \"{}\" handler failed: {}", press.text, e.what());
            } catch (...) {
                logging::logger().error("Hotkey \"{}\" handler failed", press.text);
            }
        }
    }

    KeyPressDecoder decoder_; // hook thread only
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Binding> bindings_;
    std::deque<Press> pending_;
    bool stopping_ = false;
    std::atomic<DWORD> hook_thread_id_{0}; // set before the constructor returns; 0 once told to quit
    std::thread hook_thread_;
    std::thread dispatch_thread_;
};

thread_local Win32HotkeyFacility::Running* Win32HotkeyFacility::Running::hook_owner = nullptr;

Win32HotkeyFacility::Win32HotkeyFacility() = default;

Win32HotkeyFacility::~Win32HotkeyFacility() {
    unbind_all();
    retired_.reset();
}

bool Win32HotkeyFacility::bind(const std::string& key, core::HotkeyHandler handler) {
    const auto& log = logging::logger();
    const auto combination = parse_key_combination(key);
    if (!combination) {
        log.warning("Cannot bind hotkey \"{}\": not a key combination", key);
        return false;
    }
    const auto win32_key = win32_key_for(*combination, &system_layout_character_key);
    if (!win32_key) {
        log.warning("Cannot bind hotkey \"{}\": no such key on this keyboard", key);
        return false;
    }
    if (retired_ && !retired_->is_dispatch_thread()) {
        retired_.reset();
    }
    if (!running_) {
        try {
            running_ = std::make_unique<Running>();
        } catch (const PlatformError& e) {
            log.warning("Cannot bind hotkey \"{}\": {}", key, e.what());
            return false;
        }
    }
    running_->add({key, *win32_key, std::move(handler)});
    return true;
}

void Win32HotkeyFacility::unbind_all() {
    if (running_ && running_->is_dispatch_thread()) {
        // Called by a handler: the hook goes now, the dispatch thread ends once the handler returns.
        running_->request_stop();
        retired_ = std::move(running_);
        return;
    }
    running_.reset();
    if (retired_ && !retired_->is_dispatch_thread()) {
        retired_.reset();
    }
}

} // namespace gemsight::platform::win32
