// The one-shot recognition: bring the game forward if needed, then one capture and one verdict.
#include "scanner/one_time_recognition_engine.hpp"

#include "core/in_memory_image_source.hpp"
#include "logging/logger.hpp"
#include "logging/markup.hpp"
#include "scanner/action_decision.hpp"
#include "scanner/evaluation.hpp"
#include "scanner/recognition_pass.hpp"
#include "scanner/scanner_engine.hpp"

#include <fmt/format.h>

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
    const auto& log = logging::logger();
    auto cached = core::InMemoryImageSource::cache_from(*image_source_);
    if (!check_scene(cached, ctx_, *profile_)) {
        return;
    }
    const EssenceData data = recognize_essence(cached, ctx_, *profile_);
    if (const auto unreadable = find_unreadable(data)) {
        log.opt({.colors = true})
            .warning(
                fmt::format("这个基质<yellow>无法识别</>：{}无法识别，不作判定。", unreadable->describe()));
        core::EssenceEvent event = one_shot_event_of(data);
        event.quality = std::string(core::to_string(EssenceQuality::SKIP));
        event.skip_reason = "unreadable";
        event.reason = unreadable->describe() + "无法识别";
        event_sink().essence(event);
        return;
    }
    if (data.abandon_label == core::AbandonStatusLabel::MAYBE_ABANDONED ||
        data.lock_label == core::LockStatusLabel::MAYBE_LOCKED) {
        core::EssenceEvent event = one_shot_event_of(data);
        event.quality = std::string(core::to_string(EssenceQuality::SKIP));
        event.skip_reason = "uncertain_state";
        event.reason = "无法确认锁定或弃用状态";
        event_sink().essence(event);
        return;
    }
    const EvaluationResult result = evaluate_essence(data, user_setting, *ctx_.static_game_data);
    log.opt({.colors = true}).success(result.log_message);

    core::EssenceEvent event = one_shot_event_of(data);
    event.quality = std::string(core::to_string(result.quality));
    event.reason = logging::render_markup(result.log_message, false);
    if (result.quality == EssenceQuality::SKIP) {
        event.skip_reason = "non_five_star";
    }
    event.high_level = result.is_high_level;
    event.weapons_all_blocked = result.matched_weapons_all_blocked;
    event.matched_weapons.assign(result.matched_weapons.begin(), result.matched_weapons.end());
    std::vector<core::EssenceClick> would_click;
    for (const ScannerAction& action : decide_actions(data, result, user_setting)) {
        would_click.push_back(
            {.button = action.type == ActionType::CLICK_LOCK ? "lock" : "deprecate", .clicked = false});
    }
    add_clicks(event, would_click);
    event_sink().essence(event);
}

} // namespace gemsight::scanner
