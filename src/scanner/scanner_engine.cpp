// The grid scanner's run: settle the window, check the scene, walk the page, count and summarise.
#include "scanner/scanner_engine.hpp"

#include "layout/profile_description.hpp"
#include "logging/logger.hpp"
#include "logging/properties.hpp"
#include "scanner/action_decision.hpp"
#include "scanner/captured_region_source.hpp"
#include "scanner/evaluation.hpp"
#include "scanner/recognition_pass.hpp"

#include <fmt/format.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace gemsight::scanner {
namespace {

constexpr double SETTLE_WAIT_SECONDS = 0.5;
constexpr double CLICK_WAIT_SECONDS = 0.3;

// Half the side of the square looked at around an icon point: well inside a 145-pixel card, large
// enough that the essence picture always shows in it.
constexpr int SLOT_PROBE_HALF_SIDE = 30;
// A slot counts as empty only when every channel is this flat; a card's picture is far from it.
constexpr double EMPTY_SLOT_MAX_STDDEV = 4.0;

} // namespace

ScannerEngine::ScannerEngine(ScannerContext ctx, std::shared_ptr<core::ImageSource> image_source,
                             std::shared_ptr<core::WindowActions> window_actions,
                             std::shared_ptr<settings::UserSettingManager> user_setting_manager,
                             std::shared_ptr<const layout::ResolutionProfile> profile)
    : ctx_(std::move(ctx)), image_source_(std::move(image_source)),
      window_actions_(std::move(window_actions)), user_setting_manager_(std::move(user_setting_manager)),
      profile_(std::move(profile)) {
    if (!image_source_ || !window_actions_ || !user_setting_manager_ || !profile_ || !ctx_.static_game_data) {
        throw std::invalid_argument(
            "ScannerEngine needs an image source, window actions, a settings manager, "
            "a profile and a context with static data");
    }
    logging::logger().opt({.lazy = true}).debug("Scanner profile configuration: {}", [this] {
        return logging::str_properties_and_attrs(*profile_);
    });
}

void ScannerEngine::execute(core::StopEvent& stop_event) {
    const auto& log = logging::logger();
    log.debug("ScannerEngine started execution.");
    note_end_reason(core::TaskEndReason::completed);
    current_page_ = 1;
    execute_grid_scan(stop_event);
    log.debug("ScannerEngine finished execution.");
}

WeaponEssenceCounts ScannerEngine::get_weapon_essence_counts() const {
    const std::lock_guard lock(counts_mutex_);
    return weapon_essence_counts_;
}

int ScannerEngine::get_total_essence_count() const {
    const std::lock_guard lock(counts_mutex_);
    return total_essence_count_;
}

AdaptiveWaitStatistics ScannerEngine::adaptive_wait_statistics() const {
    return adaptive_waits_ ? adaptive_waits_->statistics() : AdaptiveWaitStatistics{};
}

void ScannerEngine::reset_counters() {
    adaptive_waits_.reset();
    const std::lock_guard lock(counts_mutex_);
    weapon_essence_counts_.clear();
    total_essence_count_ = 0;
}

bool ScannerEngine::prepare_window_and_scene(const char* missing_window_message) {
    const auto& log = logging::logger();
    if (!window_actions_->target_exists()) {
        log.info(missing_window_message);
        note_end_reason(core::TaskEndReason::window_lost);
        return false;
    }
    if (window_actions_->restore()) {
        window_actions_->wait(SETTLE_WAIT_SECONDS);
    }
    if (window_actions_->activate()) {
        window_actions_->wait(SETTLE_WAIT_SECONDS);
    }
    if (window_actions_->show()) {
        window_actions_->wait(SETTLE_WAIT_SECONDS);
    }
    log.debug("Made the window visible and active.");
    if (!check_scene(*image_source_, ctx_, *profile_)) {
        note_end_reason(core::TaskEndReason::window_lost);
        return false;
    }
    return true;
}

void ScannerEngine::execute_grid_scan(core::StopEvent& stop_event) {
    const auto& log = logging::logger();
    if (!prepare_window_and_scene("未找到Norvane窗口，停止基质扫描。")) {
        return;
    }
    const settings::UserSetting user_setting = user_setting_manager_->get_user_setting();
    reset_counters();

    const std::vector<int> xs = profile_->essence_icon_x_list();
    const std::vector<int> ys = profile_->essence_icon_y_list();
    const cv::Mat page_frame = capture_page();
    // Left to right, top to bottom; ends early on a stop, a lost foreground or the last essence.
    const auto walk = [&]() -> CellOutcome {
        for (std::size_t i = 0; i < ys.size(); ++i) {
            for (std::size_t j = 0; j < xs.size(); ++j) {
                const CellOutcome outcome = scan_cell(stop_event, user_setting, page_frame,
                                                      static_cast<int>(i), static_cast<int>(j), xs[j], ys[i]);
                if (outcome != CellOutcome::scanned) {
                    return outcome;
                }
            }
        }
        return CellOutcome::scanned;
    };
    const CellOutcome end = walk();
    if (end == CellOutcome::window_inactive) {
        note_end_reason(core::TaskEndReason::window_lost);
    }
    if (end != CellOutcome::stopped) {
        event_sink().page({.page = current_page_, .last = end != CellOutcome::window_inactive});
    }
    // Reaching the first empty slot means every essence was visited: the walk is complete.
    const bool walked_to_end = end == CellOutcome::scanned || end == CellOutcome::inventory_end;
    if (walked_to_end) {
        log.info("基质扫描完成");
    }
    log_totals_and_summary();
}

cv::Mat ScannerEngine::capture_page() {
    return image_source_->screenshot();
}

bool is_empty_slot(const cv::Mat& page_frame, int x, int y) {
    if (page_frame.empty() || page_frame.channels() < 3) {
        return false;
    }
    const cv::Rect probe(x - SLOT_PROBE_HALF_SIDE, y - SLOT_PROBE_HALF_SIDE, 2 * SLOT_PROBE_HALF_SIDE + 1,
                         2 * SLOT_PROBE_HALF_SIDE + 1);
    const cv::Rect inside = probe & cv::Rect(0, 0, page_frame.cols, page_frame.rows);
    if (inside != probe) {
        return false; // an icon point at the frame's edge: not enough to judge by
    }
    cv::Scalar mean;
    cv::Scalar stddev;
    cv::meanStdDev(page_frame(inside), mean, stddev);
    for (int channel = 0; channel < 3; ++channel) {
        if (stddev[channel] >= EMPTY_SLOT_MAX_STDDEV) {
            return false;
        }
    }
    return true;
}

ScannerEngine::CellOutcome ScannerEngine::scan_cell(core::StopEvent& stop_event,
                                                    const settings::UserSetting& user_setting,
                                                    const cv::Mat& page_frame, int row, int column, int x,
                                                    int y) {
    const auto& log = logging::logger();
    if (!window_actions_->target_is_active()) {
        log.info("Norvane窗口不在前台，停止基质扫描。");
        return CellOutcome::window_inactive;
    }
    if (stop_event.is_set()) {
        log.info("基质扫描被中断。");
        return CellOutcome::stopped;
    }
    if (is_empty_slot(page_frame, x, y)) {
        // Clicking an empty slot keeps the previous essence selected; judging it again would count
        // that essence twice.
        log.info("第 {} 行第 {} 列没有基质，所有基质已扫描。", row + 1, column + 1);
        return CellOutcome::inventory_end;
    }
    log.info("正在扫描第 {} 行第 {} 列的基质...", row + 1, column + 1);
    const std::optional<EssenceData> read = click_cell_and_read(stop_event, user_setting, page_frame, x, y);
    if (!read) {
        log.info("基质扫描被中断。");
        return CellOutcome::stopped;
    }
    const EssenceData& data = *read;
    if (data.abandon_label == core::AbandonStatusLabel::MAYBE_ABANDONED ||
        data.lock_label == core::LockStatusLabel::MAYBE_LOCKED) {
        return CellOutcome::scanned;
    }

    const EvaluationResult result = evaluate_essence(data, user_setting, *ctx_.static_game_data);
    {
        const std::lock_guard lock(counts_mutex_);
        if (result.quality != EssenceQuality::SKIP) {
            ++total_essence_count_;
        }
        if (!result.matched_weapons.empty() && !result.matched_weapons_all_blocked) {
            for (const auto& weapon_id : result.matched_weapons) {
                ++weapon_essence_counts_[weapon_id];
            }
        }
    }
    const auto markup_log = log.opt({.colors = true});
    if (result.quality == EssenceQuality::TRASH && !result.matched_weapons.empty()) {
        markup_log.warning(result.log_message);
    } else {
        markup_log.success(result.log_message);
    }

    const std::vector<ScannerAction> actions = decide_actions(data, result, user_setting);
    publish_essence(data, result, actions, row, column);
    EssenceData state = data;
    for (const ScannerAction& action : actions) {
        const bool answered = click_button_and_wait(stop_event, user_setting, action, state);
        markup_log.success(fmt::format("<LIGHT-YELLOW><bold>{}</></>", action.log_message));
        if (!answered) {
            log.info("基质扫描被中断。");
            return CellOutcome::stopped;
        }
    }
    return CellOutcome::scanned;
}

std::optional<EssenceData> ScannerEngine::click_cell_and_read(core::StopEvent& stop_event,
                                                              const settings::UserSetting& user_setting,
                                                              const cv::Mat& page_frame, int x, int y) {
    if (!user_setting.fast_scan) {
        window_actions_->click(x, y);
        window_actions_->wait(CLICK_WAIT_SECONDS);
        return recognize_essence(*image_source_, ctx_, *profile_);
    }
    if (!adaptive_waits_) {
        adaptive_waits_.emplace(ctx_, *image_source_, *window_actions_, *profile_, stop_event);
    }
    const cv::Mat panel_before = adaptive_waits_->capture_panel();
    window_actions_->click(x, y);
    ScreenWaitResult answer =
        adaptive_waits_->wait_for_cell(page_frame, x, y, panel_before, CLICK_WAIT_SECONDS);
    switch (answer.outcome) {
    case ScreenWaitOutcome::stopped:
        return std::nullopt;
    case ScreenWaitOutcome::settled: {
        // Read the very pixels that settled, not a new capture.
        CapturedRegionSource settled(*image_source_, adaptive_waits_->panel_region(),
                                     std::move(answer.captures.at(1)));
        return recognize_essence(settled, ctx_, *profile_);
    }
    case ScreenWaitOutcome::capped:
        break;
    }
    return recognize_essence(*image_source_, ctx_, *profile_);
}

void ScannerEngine::settle_grid_after_drag(core::StopEvent& stop_event,
                                           const settings::UserSetting& user_setting) {
    if (!user_setting.fast_scan) {
        return;
    }
    if (!adaptive_waits_) {
        adaptive_waits_.emplace(ctx_, *image_source_, *window_actions_, *profile_, stop_event);
    }
    (void)adaptive_waits_->wait_for_grid_at_rest(SETTLE_WAIT_SECONDS);
}

bool ScannerEngine::click_button_and_wait(core::StopEvent& stop_event,
                                          const settings::UserSetting& user_setting,
                                          const ScannerAction& action, EssenceData& state) {
    const bool lock = action.type == ActionType::CLICK_LOCK;
    const core::Point button = lock ? profile_->LOCK_BUTTON_POS() : profile_->DEPRECATE_BUTTON_POS();
    if (!user_setting.fast_scan) {
        window_actions_->click(button.x, button.y);
        window_actions_->wait(CLICK_WAIT_SECONDS);
        return true;
    }
    if (!adaptive_waits_) {
        adaptive_waits_.emplace(ctx_, *image_source_, *window_actions_, *profile_, stop_event);
    }
    const cv::Mat stats_before = adaptive_waits_->capture_stats();
    window_actions_->click(button.x, button.y);
    ScreenWaitResult answer;
    if (lock) {
        state.lock_label = state.lock_label == core::LockStatusLabel::LOCKED
                               ? core::LockStatusLabel::NOT_LOCKED
                               : core::LockStatusLabel::LOCKED;
        answer = adaptive_waits_->wait_for_lock_button(state.lock_label, stats_before, CLICK_WAIT_SECONDS);
    } else {
        state.abandon_label = state.abandon_label == core::AbandonStatusLabel::ABANDONED
                                  ? core::AbandonStatusLabel::NOT_ABANDONED
                                  : core::AbandonStatusLabel::ABANDONED;
        answer =
            adaptive_waits_->wait_for_deprecate_button(state.abandon_label, stats_before, CLICK_WAIT_SECONDS);
    }
    return answer.outcome != ScreenWaitOutcome::stopped;
}

void ScannerEngine::publish_essence(const EssenceData& data, const EvaluationResult& result,
                                    const std::vector<ScannerAction>& actions, int row, int column) const {
    core::EssenceEvent event;
    event.page = current_page_;
    event.row = row + 1;
    event.column = column + 1;
    for (std::size_t i = 0; i < data.stats.size(); ++i) {
        if (data.stats[i]) {
            event.stats[i] = std::string(*data.stats[i]);
        }
        event.levels[i] = data.levels[i];
    }
    event.rarity = std::string(core::to_string(data.rarity));
    event.locked = data.lock_label == core::LockStatusLabel::LOCKED;
    event.deprecated = data.abandon_label == core::AbandonStatusLabel::ABANDONED;
    event.quality = std::string(core::to_string(result.quality));
    event.matched_weapons.assign(result.matched_weapons.begin(), result.matched_weapons.end());
    for (const ScannerAction& action : actions) {
        event.actions.emplace_back(action.type == ActionType::CLICK_LOCK ? "lock" : "deprecate");
    }
    event_sink().essence(event);
}

void ScannerEngine::log_totals_and_summary() const {
    WeaponEssenceCounts counts;
    int total = 0;
    {
        const std::lock_guard lock(counts_mutex_);
        counts = weapon_essence_counts_;
        total = total_essence_count_;
    }
    logging::logger().info("共扫描了 {} 个基质。", total);
    log_weapon_summary(counts, total, *ctx_.static_game_data);
}

void log_weapon_summary(const WeaponEssenceCounts& counts, int total,
                        const game_data::StaticGameData& static_game_data) {
    const auto& log = logging::logger();
    if (counts.empty()) {
        if (total > 0) {
            log.info("没有匹配到任何非垃圾武器。");
        }
        return;
    }
    log.info("武器基质数量统计：");
    // Rarity high to low, unknown weapons (key 0) after every known one, then by ID.
    std::vector<std::tuple<int, std::string, int>> ordered;
    ordered.reserve(counts.size());
    for (const auto& [weapon_id, count] : counts) {
        const auto weapon = static_game_data.get_weapon(weapon_id);
        ordered.emplace_back(weapon ? -weapon->rarity : 0, weapon_id, count);
    }
    std::sort(ordered.begin(), ordered.end());
    const auto markup_log = log.opt({.colors = true});
    for (const auto& [rarity_key, weapon_id, count] : ordered) {
        markup_log.info(fmt::format("  {}: {} 个基质", describe_weapon(weapon_id, static_game_data), count));
    }
}

} // namespace gemsight::scanner
