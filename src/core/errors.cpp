// Message construction for the system's own error types.
#include "core/errors.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace gemsight::core {

namespace {
const char* refusal_message(ClickRefusal reason) {
    switch (reason) {
    case ClickRefusal::window_changed:
        return "游戏窗口的位置或大小在操作中改变了，停止操作，以免点错位置。";
    case ClickRefusal::pointer_moved:
        return "鼠标被移动了（玩家操作），停止操作，以免点错位置。";
    case ClickRefusal::off_screen:
        return "点击位置不在任何屏幕上，停止操作，以免点到别处。";
    }
    return "点击被拒绝，停止操作。";
}

std::string titled_message(const char* head, const std::vector<std::string>& titles, const std::string& msg) {
    std::string text = fmt::format("{} Tried titles: {}", head, fmt::join(titles, ", "));
    if (!msg.empty()) {
        text += " ";
        text += msg;
    }
    return text;
}
} // namespace

ConfigVersionMismatchError::ConfigVersionMismatchError(int expected, int got)
    : GemsightError(fmt::format("Config version mismatch: expected {}, got {}", expected, got)),
      expected_(expected), got_(got) {}

WindowNotFoundError::WindowNotFoundError(std::vector<std::string> window_titles, const std::string& msg)
    : GemsightError(titled_message("Target window not found.", window_titles, msg)),
      window_titles_(std::move(window_titles)) {}

WindowNotActiveError::WindowNotActiveError(std::vector<std::string> window_titles, const std::string& msg)
    : GemsightError(titled_message("Target window not active.", window_titles, msg)),
      window_titles_(std::move(window_titles)) {}

ClickRefusedError::ClickRefusedError(ClickRefusal reason)
    : GemsightError(refusal_message(reason)), reason_(reason) {}

} // namespace gemsight::core
