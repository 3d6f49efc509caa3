// The delivery claimer's loop: look, refresh, look again, until the ticket shows or a check fails.
#include "delivery/delivery_claimer_engine.hpp"

#include "core/errors.hpp"
#include "logging/logger.hpp"
#include "scanner/screen_waiter.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace gemsight::delivery {
namespace {

// A list counts as drawn once it has stood still for two frames at 60 Hz; it is looked at this often.
constexpr double STILL_SECONDS = 2.0 / 60.0;
constexpr double POLL_SECONDS = 0.017;

constexpr double SETTLE_WAIT_SECONDS = 0.5;
constexpr core::Size SUPPORTED_RESOLUTION{1920, 1080};

std::string size_text(core::Size size) {
    return fmt::format("({}, {})", size.width, size.height);
}

} // namespace

DeliveryClaimerEngine::DeliveryClaimerEngine(
    std::shared_ptr<core::ImageSource> image_source, std::shared_ptr<core::WindowActions> window_actions,
    std::shared_ptr<const layout::ResolutionProfile> profile,
    std::shared_ptr<const recognition::tasks::DeliverySceneRecognizer> delivery_scene_recognizer,
    std::shared_ptr<const recognition::tasks::DeliveryJobRewardRecognizer> delivery_job_reward_recognizer,
    std::shared_ptr<services::AudioService> audio_service, double time_after_refresh,
    double time_after_recognition)
    : image_source_(std::move(image_source)), window_actions_(std::move(window_actions)),
      profile_(std::move(profile)), delivery_scene_recognizer_(std::move(delivery_scene_recognizer)),
      delivery_job_reward_recognizer_(std::move(delivery_job_reward_recognizer)),
      audio_service_(std::move(audio_service)), time_after_refresh_(time_after_refresh),
      time_after_recognition_(time_after_recognition) {
    if (!image_source_ || !window_actions_ || !profile_ || !delivery_scene_recognizer_ ||
        !delivery_job_reward_recognizer_) {
        throw std::invalid_argument("DeliveryClaimerEngine needs an image source, window actions, a profile "
                                    "and both delivery recognizers");
    }
}

void DeliveryClaimerEngine::execute(core::StopEvent& stop_event) {
    const auto& log = logging::logger();
    log.debug("Starting DeliveryClaimerEngine execution.");
    note_end_reason(core::TaskEndReason::completed);
    try {
        run_claiming_loop(stop_event);
    } catch (const core::ClickRefusedError& refused) {
        log.error(refused.what());
        note_end_reason(refused.reason() == core::ClickRefusal::pointer_moved
                            ? core::TaskEndReason::stopped
                            : core::TaskEndReason::window_lost);
    }
    log.debug("DeliveryClaimerEngine execution finished.");
}

void DeliveryClaimerEngine::run_claiming_loop(core::StopEvent& stop_event) {
    const auto& log = logging::logger();
    log.info("开始抢单...");

    if (window_actions_->restore()) {
        window_actions_->wait(SETTLE_WAIT_SECONDS);
    }
    if (window_actions_->show()) {
        window_actions_->wait(SETTLE_WAIT_SECONDS);
    }
    if (window_actions_->activate()) {
        window_actions_->wait(SETTLE_WAIT_SECONDS);
    }

    log.debug("开始抢单循环...");
    int refresh_count = 0;
    while (!stop_event.is_set()) {
        log.debug("Start of delivery claiming loop iteration.");
        if (!check_window_and_scene()) {
            note_end_reason(core::TaskEndReason::window_lost);
            break;
        }
        const std::optional<core::DeliveryJobRewardLabel> reward = scan_for_reward(stop_event);
        if (!reward) {
            break;
        }
        if (*reward == core::DeliveryJobRewardLabel::WULING_DISPATCH_TICKET) {
            log.success("已找到武陵调度券！抢单成功。");
            if (audio_service_) {
                audio_service_->play_enable();
            }
            return;
        }
        log.info("未检测到武陵调度券，正在刷新...");
        window_actions_->wait(time_after_recognition_);
        if (stop_event.is_set()) {
            break;
        }
        if (!check_window_and_scene()) {
            note_end_reason(core::TaskEndReason::window_lost);
            break;
        }
        const core::Point refresh = profile_->DELIVERY_JOB_REFRESH_BUTTON_POINT();
        const cv::Mat list_before = image_source_->screenshot(profile_->DELIVERY_JOB_REWARD_ROI());
        window_actions_->click(refresh.x, refresh.y);
        ++refresh_count;
        event_sink().claim_refresh({.count = refresh_count, .best_score = last_reward_score_});
        window_actions_->wait(time_after_refresh_);
        // A slow game may still show the list from before the refresh: judging that one would refresh
        // again and throw away a list not yet seen.
        if (!wait_for_refreshed_list(stop_event, list_before)) {
            break;
        }
    }
    log.info("抢单引擎已停止。");
}

bool DeliveryClaimerEngine::check_window_and_scene() {
    const auto& log = logging::logger();
    const core::Size resolution = profile_->RESOLUTION();
    if (resolution != SUPPORTED_RESOLUTION) {
        log.warning("当前仅支持 1920x1080 分辨率的Norvane窗口，检测到分辨率为 {}，停止抢单。",
                    size_text(resolution));
        return false;
    }
    const core::Size window_size = image_source_->get_client_size();
    if (window_size != resolution) {
        log.warning("当前Norvane窗口分辨率为 {}，目前仅支持 1920x1080 分辨率，停止抢单。",
                    size_text(window_size));
        return false;
    }
    if (!window_actions_->target_is_active()) {
        log.info("Norvane窗口不在前台，停止抢单。");
        return false;
    }
    if (!check_scene()) {
        log.warning("窗口检查或场景检查失败，停止抢单。");
        return false;
    }
    return true;
}

bool DeliveryClaimerEngine::check_scene() {
    const auto& log = logging::logger();
    const core::Size client_size = image_source_->get_client_size();
    const core::Size resolution = profile_->RESOLUTION();
    if (client_size != resolution) {
        log.warning("窗口分辨率 {} 与配置 {} 不符。", size_text(client_size), size_text(resolution));
        return false;
    }
    const cv::Mat roi = image_source_->screenshot(profile_->LIST_OF_DELIVERY_JOBS_SCENE_CHECK_ROI());
    const auto [label, score] =
        delivery_scene_recognizer_->recognize_roi_fallback(roi, core::DeliverySceneLabel::UNKNOWN);
    if (label != core::DeliverySceneLabel::LIST_OF_DELIVERY_JOBS) {
        log.warning(
            "不在运送委托列表界面。检测到: {} ({:.2f})。 请切换至“地区建设 - 仓储节点 - 运送委托列表”界面。",
            core::to_string(label), score);
        return false;
    }
    return true;
}

cv::Mat DeliveryClaimerEngine::still_reward_slot(const core::StopEvent& stop_event,
                                                 const cv::Mat& must_differ_from) {
    const double limit = pace_.long_limit_seconds();
    const auto started = window_actions_->now();
    double slept = 0.0;
    const auto elapsed = [&] {
        return std::max(slept, std::chrono::duration<double>(window_actions_->now() - started).count());
    };
    cv::Mat still;
    double still_since = 0.0;
    while (!stop_event.is_set()) {
        const double now = elapsed();
        const cv::Mat slot = image_source_->screenshot(profile_->DELIVERY_JOB_REWARD_ROI());
        if (still.empty() || !scanner::same_pixels(slot, still)) {
            still = slot;
            still_since = now;
        }
        const bool differs = must_differ_from.empty() || !scanner::same_pixels(slot, must_differ_from);
        if (now - still_since >= STILL_SECONDS - 1e-9 && differs) {
            return slot;
        }
        if (now > limit) {
            return {};
        }
        window_actions_->wait(POLL_SECONDS);
        slept += POLL_SECONDS;
    }
    return {};
}

bool DeliveryClaimerEngine::wait_for_refreshed_list(const core::StopEvent& stop_event,
                                                    const cv::Mat& before) {
    const auto started = window_actions_->now();
    const cv::Mat refreshed = still_reward_slot(stop_event, before);
    if (stop_event.is_set()) {
        return false;
    }
    const double seconds =
        std::chrono::duration<double>(window_actions_->now() - started).count() + time_after_refresh_;
    if (refreshed.empty()) {
        logging::logger().debug("The delivery list looked the same {:.3f} s after the refresh.", seconds);
    } else {
        pace_.record(seconds);
    }
    return true;
}

std::optional<core::DeliveryJobRewardLabel>
DeliveryClaimerEngine::scan_for_reward(const core::StopEvent& stop_event) {
    const cv::Mat roi = still_reward_slot(stop_event, {});
    if (stop_event.is_set()) {
        return std::nullopt;
    }
    if (roi.empty()) {
        // Never still within the limit: nothing on it can be trusted, so it counts as no ticket.
        last_reward_score_ = 0.0;
        return core::DeliveryJobRewardLabel::UNKNOWN;
    }
    const auto [label, score] =
        delivery_job_reward_recognizer_->recognize_roi_fallback(roi, core::DeliveryJobRewardLabel::UNKNOWN);
    last_reward_score_ = score;
    return label;
}

} // namespace gemsight::delivery
