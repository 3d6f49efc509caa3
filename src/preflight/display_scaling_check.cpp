// Display scaling as a preflight answer.
#include "preflight/display_scaling_check.hpp"

#include <fmt/format.h>

namespace gemsight::preflight {

namespace {

constexpr int STANDARD_DPI = 96;

int percent(int dpi) {
    return (dpi * 100 + STANDARD_DPI / 2) / STANDARD_DPI;
}

const LocalizedText DPI_FIX{
    "在游戏程序（.exe）上点右键 → 属性 → 兼容性 → 更改高 DPI 设置，勾选“替代高 DPI "
    "缩放行为”并选择“应用程序”；"
    "或把 Windows 显示缩放设为 100%。",
    "Right-click the game's .exe → Properties → Compatibility → Change high DPI settings, tick \"Override "
    "high DPI scaling behavior\" and choose \"Application\"; or set Windows display scaling to 100 %."};

} // namespace

CheckResult check_display_scaling(const DisplayScalingFacts& facts) {
    CheckResult result;
    result.id = "display_scaling";
    result.details = {{"client_width", facts.client_size.width},
                      {"client_height", facts.client_size.height},
                      {"capture_width", facts.capture_size.width},
                      {"capture_height", facts.capture_size.height}};
    if (facts.dpi) {
        result.details["window_dpi"] = facts.dpi->window_dpi;
        result.details["monitor_dpi"] = facts.dpi->monitor_dpi;
    } else {
        result.details["window_dpi"] = nullptr;
        result.details["monitor_dpi"] = nullptr;
    }
    if (facts.capture_size != facts.client_size) {
        result.status = CheckStatus::fail;
        result.reason = "capture_size_mismatch";
        result.message = {
            fmt::format("截图大小 {}x{} 与游戏窗口画面 {}x{} 不一致，显示缩放让截图和点击位置错开。",
                        facts.capture_size.width, facts.capture_size.height, facts.client_size.width,
                        facts.client_size.height),
            fmt::format("The capture is {}x{} but the game's client area is {}x{}: display "
                        "scaling puts captures and clicks out of step.",
                        facts.capture_size.width, facts.capture_size.height, facts.client_size.width,
                        facts.client_size.height)};
        result.fix = DPI_FIX;
        return result;
    }
    if (facts.dpi && facts.dpi->window_dpi != facts.dpi->monitor_dpi) {
        result.status = CheckStatus::warn;
        result.reason = "dpi_mismatch";
        result.message = {
            fmt::format("游戏窗口按 {}% 缩放绘制，而它所在的显示器是 {}%：系统在拉伸游戏画面，文字会变模糊。",
                        percent(facts.dpi->window_dpi), percent(facts.dpi->monitor_dpi)),
            fmt::format(
                "The game window draws at {} % while its monitor is at {} %: the system stretches the "
                "game's picture and its text blurs.",
                percent(facts.dpi->window_dpi), percent(facts.dpi->monitor_dpi))};
        result.fix = DPI_FIX;
        return result;
    }
    result.reason = "ok";
    result.message = {"截图与游戏窗口画面大小一致，没有缩放问题。",
                      "The capture matches the game's client area; no scaling problem."};
    return result;
}

} // namespace gemsight::preflight
