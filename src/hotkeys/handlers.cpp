// The hotkey handlers: each logs what the key does and posts the matching request to the local API.
#include "hotkeys/handlers.hpp"

#include "hotkeys/hotkey_client.hpp"
#include "logging/logger.hpp"

namespace gemsight::hotkeys {

void handle_keyboard_single_recognition(const std::string& key) {
    logging::logger().info("检测到 \"{}\" 键，开始识别基质", key);
    get_hotkey_client()->post("/recognize_once", std::nullopt, key);
}

void handle_keyboard_auto_click(const std::string& key) {
    logging::logger().info("检测到 \"{}\" 键，切换自动点击状态", key);
    get_hotkey_client()->post("/toggle_scanning", nlohmann::ordered_json{{"task_type", "essence"}}, key);
}

void handle_keyboard_delivery_claim(const std::string& key) {
    logging::logger().info("检测到 \"{}\" 键，切换自动抢单状态", key);
    get_hotkey_client()->post("/toggle_scanning", nlohmann::ordered_json{{"task_type", "delivery_claim"}},
                              key);
}

void handle_keyboard_on_exit(const std::string& key) {
    logging::logger().info("检测到 \"{}\"，正在退出程序...", key);
    get_hotkey_client()->post("/exit", std::nullopt, key);
}

void temp_handle_keyboard_save_screenshot_for_debug(const std::string& key) {
    logging::logger().info("检测到 \"{}\" 键，正在保存调试截图...", key);
    get_hotkey_client()->post("/take_and_save_screenshot",
                              nlohmann::ordered_json{
                                  {"should_focus", true},
                                  {"post_process", true},
                                  {"title", "Debug"},
                                  {"format", "png"},
                              },
                              key);
}

} // namespace gemsight::hotkeys
