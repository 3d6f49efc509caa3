// The hotkey handlers: each logs what the key does and posts the matching request to the local API.
#pragma once

#include <string>

namespace gemsight::hotkeys {

// POST /api/recognize_once.
void handle_keyboard_single_recognition(const std::string& key);
// POST /api/toggle_scanning {"task_type": "essence"}.
void handle_keyboard_auto_click(const std::string& key);
// POST /api/toggle_scanning {"task_type": "delivery_claim"}.
void handle_keyboard_delivery_claim(const std::string& key);
// POST /api/exit.
void handle_keyboard_on_exit(const std::string& key);
// POST /api/take_and_save_screenshot for a masked PNG titled Debug (development mode only).
void temp_handle_keyboard_save_screenshot_for_debug(const std::string& key);

} // namespace gemsight::hotkeys
