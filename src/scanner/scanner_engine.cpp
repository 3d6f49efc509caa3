// The grid scanner's run: settle the window, check the scene, walk the page, count and summarise.
#include "scanner/scanner_engine.hpp"

#include "core/errors.hpp"
#include "layout/profile_description.hpp"
#include "logging/logger.hpp"
#include "logging/markup.hpp"
#include "logging/properties.hpp"
#include "scanner/action_decision.hpp"
#include "scanner/evaluation.hpp"
#include "scanner/recognition_pass.hpp"
#include "scanner/window_forward.hpp"

#include <fmt/format.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace gemsight::scanner {
namespace {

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
    reached_targets_.clear();
    restored_count_ = 0;
    held_back_count_ = 0;
    try {
        execute_grid_scan(stop_event);
    } catch (const core::ClickRefusedError& refused) {
        // Nothing was sent: the window changed or the player's hand is on the mouse, and a click now
        // could land on another essence.
        log.error(refused.what());
        note_end_reason(refused.reason() == core::ClickRefusal::pointer_moved
                            ? core::TaskEndReason::stopped
                            : core::TaskEndReason::window_lost);
        log_totals_and_summary();
    }
    if (options_.restore_plan) {
        report_unreached_targets();
    }
    log.debug("ScannerEngine finished execution.");
}

std::string_view ScannerEngine::task_type() const {
    return options_.restore_plan ? "undo" : "essence";
}

core::TaskStartedEvent ScannerEngine::started_event() const {
    return {.task_type = std::string(task_type()),
            .dry_run = options_.dry_run,
            .source_report = options_.restore_plan ? options_.restore_plan->source_report() : std::string()};
}

WeaponEssenceCounts ScannerEngine::get_weapon_essence_counts() const {
    const std::lock_guard lock(counts_mutex_);
    return weapon_essence_counts_;
}

int ScannerEngine::get_total_essence_count() const {
    const std::lock_guard lock(counts_mutex_);
    return total_essence_count_;
}

int ScannerEngine::get_skipped_essence_count() const {
    const std::lock_guard lock(counts_mutex_);
    return skipped_essence_count_;
}

AdaptiveWaitStatistics ScannerEngine::adaptive_wait_statistics() const {
    return adaptive_waits_ ? adaptive_waits_->statistics() : AdaptiveWaitStatistics{};
}

void ScannerEngine::reset_counters() {
    settle_waits_.reset();
    adaptive_waits_.reset();
    pace_ = GamePace{};
    last_card_inside_.reset();
    unanswered_in_a_row_ = 0;
    {
        const std::lock_guard lock(counts_mutex_);
        weapon_essence_counts_.clear();
        total_essence_count_ = 0;
        skipped_essence_count_ = 0;
    }
    first_cell_of_run_ = true;
}

bool ScannerEngine::prepare_window_and_scene(const char* missing_window_message) {
    const auto& log = logging::logger();
    if (!window_actions_->target_exists()) {
        log.info(missing_window_message);
        note_end_reason(core::TaskEndReason::window_lost);
        return false;
    }
    bring_window_forward(*window_actions_, SETTLE_WAIT_SECONDS);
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
    if (end == CellOutcome::click_failed || end == CellOutcome::unanswered) {
        note_end_reason(core::TaskEndReason::click_unverified);
    }
    if (end != CellOutcome::stopped && end != CellOutcome::click_failed && end != CellOutcome::unanswered) {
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
    // A game that has left the foreground (or been minimised, leaving nothing to capture) is reported
    // by the first cell's check, in the user's words, instead of failing here.
    if (!window_actions_->target_is_active()) {
        return {};
    }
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
    if (options_.restore_plan) {
        return restore_cell(stop_event, user_setting, page_frame, row, column, x, y);
    }
    log.info("正在扫描第 {} 行第 {} 列的基质...", row + 1, column + 1);
    bool unsure = false;
    const std::optional<EssenceData> read =
        select_and_read(stop_event, user_setting, page_frame, x, y, unsure);
    if (!read) {
        log.info("基质扫描被中断。");
        return CellOutcome::stopped;
    }
    const EssenceData& data = *read;
    if (unsure) {
        log.warning("第 {} 行第 {} 列：{:.1f} 秒内无法确认面板已显示这个基质（{}），跳过这个基质。", row + 1,
                    column + 1, pace_.long_limit_seconds(), unanswered_why_);
        skip_cell(data, "unsure_selection", "无法确认点击已选中这个基质", row, column);
        return stop_if_game_stopped_answering();
    }
    if (const auto unreadable = find_unreadable(data)) {
        const std::string what = unreadable->describe();
        log.warning("第 {} 行第 {} 列的基质无法识别：{}，跳过这个基质，不做任何操作。", row + 1, column + 1,
                    what);
        skip_cell(data, "unreadable", what + "无法识别", row, column);
        return CellOutcome::scanned;
    }
    if (data.abandon_label == core::AbandonStatusLabel::MAYBE_ABANDONED ||
        data.lock_label == core::LockStatusLabel::MAYBE_LOCKED) {
        skip_cell(data, "uncertain_state", "无法确认锁定或弃用状态", row, column);
        return CellOutcome::scanned;
    }

    const EvaluationResult result = evaluate_essence(data, user_setting, *ctx_.static_game_data);
    const auto markup_log = log.opt({.colors = true});
    if (result.quality == EssenceQuality::TRASH && !result.matched_weapons.empty()) {
        markup_log.warning(result.log_message);
    } else {
        markup_log.success(result.log_message);
    }

    const std::vector<ScannerAction> actions = decide_actions(data, result, user_setting);
    // The event goes out once the clicks are confirmed (it carries their verification), and the
    // counts take the essence at that same moment: listeners see a cell as soon as the counts
    // include it. A preview plans the same clicks and makes none.
    std::vector<core::EssenceClick> clicks;
    EssenceData after = data;
    for (const ScannerAction& action : actions) {
        const bool lock_button = action.type == ActionType::CLICK_LOCK;
        if (options_.dry_run) {
            markup_log.info(fmt::format("<dim>预览，未点击{}按钮：{}</>", lock_button ? "锁定" : "弃用",
                                        action.log_message));
            clicks.push_back({.button = lock_button ? "lock" : "deprecate", .clicked = false});
            continue;
        }
        const bool want_on = lock_button ? after.lock_label != core::LockStatusLabel::LOCKED
                                         : after.abandon_label != core::AbandonStatusLabel::ABANDONED;
        const ClickVerification verification =
            click_button_verified(stop_event, user_setting, action.type, want_on);
        clicks.push_back(essence_click_of(verification));
        if (verification.stopped) {
            markup_log.success(fmt::format("<LIGHT-YELLOW><bold>{}</></>", action.log_message));
            publish_essence(data, result, clicks, row, column);
            log.info("基质扫描被中断。");
            return CellOutcome::stopped;
        }
        if (!verification.succeeded()) {
            // Clicking on while input does not reach the game would be clicking blind.
            log_click_failure(data, action.type, row, column);
            publish_essence(data, result, clicks, row, column);
            return CellOutcome::click_failed;
        }
        apply_click(after, action.type, want_on);
        markup_log.success(fmt::format("<LIGHT-YELLOW><bold>{}</></>", action.log_message));
    }
    publish_essence(data, result, clicks, row, column);
    return CellOutcome::scanned;
}

ScannerEngine::CellOutcome ScannerEngine::stop_if_game_stopped_answering() {
    if (!game_stopped_answering()) {
        return CellOutcome::scanned;
    }
    logging::logger().error("游戏连续 {} 次在 {:.1f} 秒内没有响应对基质的点击，{}。",
                            UNANSWERED_CELLS_BEFORE_STOP, pace_.long_limit_seconds(),
                            options_.restore_plan ? "停止撤销" : "停止基质扫描");
    return CellOutcome::unanswered;
}

void apply_click(EssenceData& state, ActionType type, bool on) {
    if (type == ActionType::CLICK_LOCK) {
        state.lock_label = on ? core::LockStatusLabel::LOCKED : core::LockStatusLabel::NOT_LOCKED;
    } else {
        state.abandon_label =
            on ? core::AbandonStatusLabel::ABANDONED : core::AbandonStatusLabel::NOT_ABANDONED;
    }
}

core::EssenceClick essence_click_of(const ClickVerification& verification) {
    core::EssenceClick click{.button = verification.type == ActionType::CLICK_LOCK ? "lock" : "deprecate",
                             .clicked = verification.clicks > 0,
                             .attempts = verification.clicks};
    if (!verification.stopped) {
        click.verified = verification.succeeded();
        click.verification = std::string(to_string(verification.outcome));
    }
    return click;
}

void add_verdict(core::EssenceEvent& event, const EvaluationResult& result) {
    event.quality = std::string(core::to_string(result.quality));
    event.reason = logging::render_markup(result.log_message, false);
    if (result.quality == EssenceQuality::SKIP) {
        event.skip_reason = "non_five_star";
    }
    event.high_level = result.is_high_level;
    event.weapons_all_blocked = result.matched_weapons_all_blocked;
    event.matched_weapons.assign(result.matched_weapons.begin(), result.matched_weapons.end());
}

core::EssenceEvent essence_event_of(const EssenceData& data, int page, int row, int column) {
    core::EssenceEvent event;
    event.page = page;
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
    event.lock_known = data.lock_label != core::LockStatusLabel::MAYBE_LOCKED;
    event.deprecate_known = data.abandon_label != core::AbandonStatusLabel::MAYBE_ABANDONED;
    event.locked_after = event.locked;
    event.deprecated_after = event.deprecated;
    event.stat_hints = data.stat_hints;
    return event;
}

void add_clicks(core::EssenceEvent& event, const std::vector<core::EssenceClick>& clicks) {
    for (const core::EssenceClick& click : clicks) {
        event.actions.push_back(click.button);
        // A click a later capture did not confirm left the state it found, as far as is known.
        if (click.clicked && click.verified.value_or(true)) {
            bool& state = click.button == "lock" ? event.locked_after : event.deprecated_after;
            state = !state;
        }
    }
    event.clicks = clicks;
}

void ScannerEngine::publish_essence(const EssenceData& data, const EvaluationResult& result,
                                    const std::vector<core::EssenceClick>& clicks, int row, int column) {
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
    core::EssenceEvent event = essence_event_of(data, current_page_, row, column);
    add_verdict(event, result);
    event.dry_run = options_.dry_run;
    add_clicks(event, clicks);
    event_sink().essence(event);
}

void ScannerEngine::skip_cell(const EssenceData& data, const char* skip_reason, const std::string& reason,
                              int row, int column) {
    {
        const std::lock_guard lock(counts_mutex_);
        ++skipped_essence_count_;
    }
    core::EssenceEvent event = essence_event_of(data, current_page_, row, column);
    event.quality = std::string(core::to_string(EssenceQuality::SKIP));
    event.skip_reason = skip_reason;
    event.reason = reason;
    event.dry_run = options_.dry_run;
    event_sink().essence(event);
}

void ScannerEngine::log_totals_and_summary() const {
    if (options_.restore_plan) {
        return; // an undo judges nothing; it sums up once the unreached positions are known
    }
    WeaponEssenceCounts counts;
    int total = 0;
    int skipped = 0;
    {
        const std::lock_guard lock(counts_mutex_);
        counts = weapon_essence_counts_;
        total = total_essence_count_;
        skipped = skipped_essence_count_;
    }
    const GamePace::Summary pace = pace_.summary();
    logging::logger().debug("Game pace: {} answers, fastest {:.3f} s, median {:.3f} s, slowest {:.3f} s, "
                            "limit {:.3f} s.",
                            pace.answers, pace.fastest_seconds, pace.median_seconds, pace.slowest_seconds,
                            pace.limit_seconds);
    logging::logger().info("共扫描了 {} 个基质。", total);
    log_weapon_summary(counts, total, *ctx_.static_game_data);
    if (skipped > 0) {
        logging::logger().warning("有 {} 个基质无法可靠识别或无法确认已选中，已跳过，未做任何操作。",
                                  skipped);
    }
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
