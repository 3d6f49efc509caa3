// Message construction for the system's own error types.
#include "core/errors.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace gemsight::core {

namespace {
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

} // namespace gemsight::core
