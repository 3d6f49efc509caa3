// The one-shot recognition: bring the game forward if needed, then one capture and one verdict.
#include "scanner/one_time_recognition_engine.hpp"

#include "logging/logger.hpp"
#include "scanner/action_decision.hpp"
#include "scanner/recognition_pass.hpp"
#include "scanner/scanner_engine.hpp"

#include <stdexcept>

namespace gemsight::scanner {
namespace {

constexpr double FOREGROUND_WAIT_SECONDS = 0.3;

// The selected essence has no place in a grid walk: page, row and column are 0.
core::EssenceEvent one_shot_event_of(const EssenceData& data) {
    core::EssenceEvent event = essence_event_of(data, 0, -1, -1);
    // Nothing is ever clicked: the buttons named are what a scan would click.
    event.dry_run = true;
    return event;
}

} // namespace

OneTimeRecognitionEngine::OneTimeRecognitionEngine(
    ScannerContext ctx, std::shared_ptr<core::ImageSource> image_source,
    std::shared_ptr<core::WindowActions> window_actions,
    std::shared_ptr<settings::UserSettingManager> user_setting_manager,
    std::shared_ptr<const layout::ResolutionProfile> profile)
    : ctx_(std::move(ctx)), image_source_(std::move(image_source)),
      window_actions_(std::move(window_actions)), user_setting_manager_(std::move(user_setting_manager)),
      profile_(std::move(profile)) {
    if (!image_source_ || !window_actions_ || !user_setting_manager_ || !profile_) {
        throw std::invalid_argument("OneTimeRecognitionEngine needs an image source, window actions, a "
                                    "settings manager and a profile");
    }
}

void OneTimeRecognitionEngine::execute(core::StopEvent& stop_event) {
    const auto& log = logging::logger();
    note_end_reason(core::TaskEndReason::completed);
    if (!window_actions_->target_exists()) {
        note_end_reason(core::TaskEndReason::window_lost);
        log.info("未找到Norvane窗口，停止单次识别。");
        return;
    }
    if (!window_actions_->target_is_active()) {
        log.debug("Norvane窗口不在前台，尝试切换到前台以进行识别基质操作。");
        if (window_actions_->activate()) {
            window_actions_->wait(FOREGROUND_WAIT_SECONDS);
        }
        if (window_actions_->show()) {
            window_actions_->wait(FOREGROUND_WAIT_SECONDS);
        }
    }
    if (stop_event.is_set()) {
        return;
    }
    const settings::UserSetting user_setting = user_setting_manager_->get_user_setting();
    recognize_and_publish(user_setting);
}

// The one-shot flow (one capture, scene check, recognition, one verdict line, no click), whose
// reading and verdict also go out as an essence event.
void OneTimeRecognitionEngine::recognize_and_publish(const settings::UserSetting& user_setting) {
    const std::optional<OneShotReading> reading =
        recognize_once(*image_source_, ctx_, user_setting, *profile_);
    if (!reading) {
        return;
    }
    core::EssenceEvent event = one_shot_event_of(reading->data);
    if (reading->unreadable) {
        event.quality = std::string(core::to_string(EssenceQuality::SKIP));
        event.skip_reason = "unreadable";
        event.reason = reading->unreadable->describe() + "无法识别";
    } else if (reading->uncertain_state) {
        event.quality = std::string(core::to_string(EssenceQuality::SKIP));
        event.skip_reason = "uncertain_state";
        event.reason = "无法确认锁定或弃用状态";
    } else {
        add_verdict(event, *reading->result);
        std::vector<core::EssenceClick> would_click;
        for (const ScannerAction& action : decide_actions(reading->data, *reading->result, user_setting)) {
            would_click.push_back(
                {.button = action.type == ActionType::CLICK_LOCK ? "lock" : "deprecate", .clicked = false});
        }
        add_clicks(event, would_click);
    }
    event_sink().essence(event);
}

} // namespace gemsight::scanner
