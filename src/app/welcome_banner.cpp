// The welcome banner logged once the server is up.
#include "app/welcome_banner.hpp"

#include "logging/logger.hpp"

#include <array>
#include <string_view>

namespace gemsight::app {

std::string welcome_message() {
    static constexpr std::array<std::string_view, 17> lines = {
        "==================================================",
        "<green><bold>Gemsight已启动</></>",
        "==================================================",
        "<green><bold>使用前阅读：</></>",
        "  - 请使用<yellow><bold>管理员权限</></>运行本工具，否则无法捕获全局热键",
        "  - 支持分辨率自动缩放，按照原生 1080p 比例自动计算ROI缩放",
        "  - 请按 \"<green><bold>N</></>\" "
        "键打开Norvane<yellow><bold>贵重品库</></>并切换到<yellow><bold>武器基质</></>页面",
        "  - 在运行过程中，请确保Norvane窗口<yellow><bold>置于前台</></>",
        "",
        "<green><bold>功能介绍：</></>",
        "  - 按 \"<green><bold>[</></>\" 键识别当前基质，仅识别不操作",
        "  - 按 \"<green><bold>]</></>\" 键扫描所有基质，并根据设置，自动锁定或者解锁基质",
        "    基质扫描过程中再次按 \"<green><bold>]</></>\" 键中断扫描",
        "  - 按 \"<green><bold>Alt+Delete</></>\" 退出程序",
        "",
        "  "
        "<cyan><bold>宝藏基质和养成材料：</></"
        ">可以在设置界面自定义。默认情况下，如果这个基质和任何一把武器能对上，则是宝藏，否则是养成材料。",
        "==================================================",
    };
    std::string message = "\n";
    for (const std::string_view line : lines) {
        message += line;
        message += '\n';
    }
    return message;
}

void log_welcome_message() {
    logging::logger().opt({.colors = true}).info(welcome_message());
}

} // namespace gemsight::app
