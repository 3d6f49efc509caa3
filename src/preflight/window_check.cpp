// The game window's presence and state as a preflight answer.
#include "preflight/window_check.hpp"

#include <fmt/format.h>

namespace gemsight::preflight {

CheckResult check_window(const WindowFacts& facts) {
    CheckResult result;
    result.id = "window";
    result.details = {{"title", facts.title},
                      {"found", facts.found},
                      {"minimised", facts.minimised},
                      {"foreground", facts.foreground}};
    if (!facts.found) {
        result.status = CheckStatus::fail;
        result.reason = "not_found";
        result.message = {fmt::format("未找到游戏窗口（标题为“{}”）。", facts.title),
                          fmt::format("The game window (titled \"{}\") was not found.", facts.title)};
        result.fix = {"启动游戏并等它显示游戏画面；Gemsight 按窗口标题查找游戏。",
                      "Start the game and wait until it shows its screen; Gemsight finds the game by "
                      "its window title."};
        return result;
    }
    if (facts.minimised) {
        result.status = CheckStatus::fail;
        result.reason = "minimised";
        result.message = {"游戏窗口已最小化，无法截图或测量大小。",
                          "The game window is minimised: it cannot be captured or measured."};
        result.fix = {"在任务栏点一下游戏，让窗口恢复显示。",
                      "Restore the game window (click the game in the taskbar)."};
        return result;
    }
    if (!facts.foreground) {
        result.status = CheckStatus::warn;
        result.reason = "behind";
        result.message = {"游戏窗口不在最前面；开始扫描时会自动把它切到前面。",
                          "The game window is behind another window; a scan brings it to the front "
                          "itself."};
        result.fix = {"不必处理；也可以先点一下游戏窗口。", "Nothing to do; or click the game window first."};
        return result;
    }
    result.reason = "ok";
    result.message = {"已找到游戏窗口，它在最前面。", "The game window is found and in front."};
    return result;
}

} // namespace gemsight::preflight
