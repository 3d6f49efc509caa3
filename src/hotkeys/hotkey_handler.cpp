// The wrapper around every hotkey handler: logs the key press and keeps a handler's error away from
// the key facility.
#include "hotkeys/hotkey_handler.hpp"

#include "logging/logger.hpp"

#include <exception>

namespace gemsight::hotkeys {

core::HotkeyHandler hotkey_handler(core::HotkeyHandler handler) {
    return [handler = std::move(handler)](const std::string& key) {
        const auto& log = logging::logger();
        log.debug("检测到热键 \"{}\" 被按下。", key);
        try {
            handler(key);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            std::string text = "unknown error";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                text = e.what();
            } catch (...) {
            }
            log.error("处理热键 \"{}\" 时发生错误: {}", key, text);
            log.opt({.exception = error}).debug("traceback:");
        }
        log.debug("热键 \"{}\" 处理完成。", key);
    };
}

} // namespace gemsight::hotkeys
