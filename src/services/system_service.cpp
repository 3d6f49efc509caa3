// The exit flow asked for through the API: stop any running task, then close the UI window.
#include "services/system_service.hpp"

#include "logging/logger.hpp"

#include <utility>

namespace gemsight::services {

SystemService::SystemService(std::shared_ptr<RunningTaskControl> scanner_service,
                             std::function<void()> close_ui_window)
    : scanner_service_(std::move(scanner_service)), close_ui_window_(std::move(close_ui_window)) {}

void SystemService::exit_application() {
    const auto& log = logging::logger();
    log.info("正在执行程序退出流程...");
    if (scanner_service_) {
        // Refused before the stop, so a start racing the exit cannot begin a task behind it.
        scanner_service_->refuse_new_tasks();
        if (scanner_service_->is_running()) {
            log.debug("正在停止活动扫描任务...");
        }
        scanner_service_->close();
    }
    log.debug("正在销毁 Webview 窗口...");
    if (close_ui_window_) {
        close_ui_window_();
    }
}

} // namespace gemsight::services
