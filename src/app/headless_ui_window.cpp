// The UI window's stand-in without a display: the UI loop waits until something closes it.
#include "app/ui_window.hpp"

#include "logging/logger.hpp"

#include <condition_variable>
#include <mutex>

namespace gemsight::app {
namespace {

class HeadlessUiWindow final : public UiWindow {
public:
    void run(const std::string& url) override {
        logging::logger().info("未检测到图形界面，以无界面模式运行。请在浏览器中打开：{}", url);
        std::unique_lock lock(mutex_);
        closed_changed_.wait(lock, [this] { return closed_; });
    }

    void close() override {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        closed_changed_.notify_all();
    }

    [[nodiscard]] bool is_headless() const override { return true; }

private:
    std::mutex mutex_;
    std::condition_variable closed_changed_;
    bool closed_ = false;
};

} // namespace

std::unique_ptr<UiWindow> make_headless_ui_window() {
    return std::make_unique<HeadlessUiWindow>();
}

} // namespace gemsight::app
