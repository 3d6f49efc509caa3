// The undo steps of the grid scanner: at each position its restore plan names, check that the essence
// is still the one the report saw and that the cells beside it still hold the essences the report saw
// there (a list moved by a cell would otherwise put a look-alike in its place), and click back only
// the buttons whose state the scan changed.
#include "scanner/scanner_engine.hpp"

#include "logging/logger.hpp"
#include "scanner/recognition_pass.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::scanner {
namespace {

core::EssenceEvent target_event(const RestoreTarget& target) {
    core::EssenceEvent event;
    event.page = target.position.page;
    event.row = target.position.row;
    event.column = target.position.column;
    event.stats = target.stats;
    event.levels = target.levels;
    event.rarity = std::string(core::to_string(target.rarity));
    event.lock_known = false;
    event.deprecate_known = false;
    return event;
}

// The cell `delta` steps from `position` in the walk's order on the same page; absent off the page.
std::optional<GridPosition> step_on_page(GridPosition position, int columns, int rows, int delta) {
    const int index = (position.row - 1) * columns + (position.column - 1) + delta;
    if (columns <= 0 || index < 0 || index >= columns * rows) {
        return std::nullopt;
    }
    return GridPosition{.page = position.page, .row = index / columns + 1, .column = index % columns + 1};
}

std::string position_text(GridPosition position) {
    return fmt::format("第 {} 行第 {} 列", position.row, position.column);
}

} // namespace

ScannerEngine::CellOutcome ScannerEngine::restore_cell(core::StopEvent& stop_event,
                                                       const settings::UserSetting& user_setting,
                                                       const cv::Mat& page_frame, int row, int column, int x,
                                                       int y) {
    const GridPosition position{.page = current_page_, .row = row + 1, .column = column + 1};
    const RestoreTarget* target = options_.restore_plan->find(position);
    if (target == nullptr || reached_targets_.contains(position)) {
        return CellOutcome::scanned; // nothing of the report here: not even a cell click
    }
    reached_targets_.insert(position);
    const auto& log = logging::logger();
    log.info("正在检查第 {} 页第 {} 行第 {} 列的基质...", position.page, position.row, position.column);
    // The cells beside it are looked at first, so the target is read last and its buttons are clicked
    // on that very reading; and a look-alike of the target is then never the essence read just before
    // it.
    if (read_neighbours(stop_event, user_setting, page_frame, position) == CellOutcome::stopped) {
        reached_targets_.erase(position); // not looked at: reported as unreached
        log.info("撤销被中断。");
        return CellOutcome::stopped;
    }
    // The same cell step as a scan's: a lost or late cell click must not get the essence before
    // restored in this one's place.
    bool unsure = false;
    const std::optional<EssenceData> read =
        select_and_read(stop_event, user_setting, page_frame, x, y, unsure);
    if (!read) {
        reached_targets_.erase(position);
        log.info("撤销被中断。");
        return CellOutcome::stopped;
    }
    undo_reads_[position] =
        unsure || find_unreadable(*read) ? std::nullopt : std::optional<EssenceData>(*read);
    if (unsure) {
        hold_back_cell(*read, "unsure_selection",
                       fmt::format("无法确认点击已选中这个基质（{}）", unanswered_why_), row, column);
        return stop_if_game_stopped_answering();
    }
    if (const auto unreadable = find_unreadable(*read)) {
        hold_back_cell(*read, "unreadable", unreadable->describe() + "无法识别", row, column);
        return CellOutcome::scanned;
    }
    const RestoreDecision decision = decide_restore(*target, *read);
    if (!decision.same_essence) {
        hold_back_cell(*read, "changed", decision.mismatch, row, column);
        return CellOutcome::scanned;
    }
    // The essence here looks like the report's, but so may a look-alike moved into its place: the
    // cells beside it must still hold what the report saw there.
    if (const std::string shifted = neighbour_mismatch(page_frame, position); !shifted.empty()) {
        hold_back_cell(*read, "shifted", shifted, row, column);
        return CellOutcome::scanned;
    }
    const EssenceData& data = *read;
    std::vector<core::EssenceClick> clicks;
    EssenceData after = data;
    CellOutcome outcome = CellOutcome::scanned;
    for (const ActionType type : decision.clicks) {
        if (options_.dry_run) {
            clicks.push_back(
                {.button = type == ActionType::CLICK_LOCK ? "lock" : "deprecate", .clicked = false});
            continue;
        }
        const bool want_on = type == ActionType::CLICK_LOCK ? target->locked : target->deprecated;
        const ClickVerification verification = click_button_verified(stop_event, user_setting, type, want_on);
        clicks.push_back(essence_click_of(verification));
        if (verification.stopped) {
            outcome = CellOutcome::stopped;
            break;
        }
        if (!verification.succeeded()) {
            log_click_failure(data, type, row, column);
            outcome = CellOutcome::click_failed;
            break;
        }
        apply_click(after, type, want_on);
    }
    core::EssenceEvent event = essence_event_of(data, current_page_, row, column);
    event.dry_run = options_.dry_run;
    event.quality = "restore";
    switch (outcome) {
    case CellOutcome::scanned:
        ++restored_count_;
        event.reason = decision.clicks.empty() ? "已是扫描前的状态，无需点击。" : "已恢复为扫描前的状态。";
        if (!decision.changed_since.empty()) {
            // Buttons the player changed after the scan are theirs to keep.
            event.reason += "扫描后被改动过的按钮保持不变。";
        }
        break;
    case CellOutcome::click_failed:
        event.reason = "按钮点击未能确认，撤销已停止。";
        break;
    default:
        event.reason = "撤销被中断。";
        break;
    }
    add_clicks(event, clicks);
    if (outcome == CellOutcome::scanned) {
        log.opt({.colors = true})
            .success(fmt::format("第 {} 页第 {} 行第 {} 列：{}", position.page, position.row, position.column,
                                 event.reason));
    } else if (outcome == CellOutcome::stopped) {
        log.info("撤销被中断。");
    }
    event_sink().essence(event);
    return outcome;
}

ScannerEngine::CellOutcome ScannerEngine::read_neighbours(core::StopEvent& stop_event,
                                                          const settings::UserSetting& user_setting,
                                                          const cv::Mat& page_frame, GridPosition position) {
    const std::vector<int> xs = profile_->essence_icon_x_list();
    const std::vector<int> ys = profile_->essence_icon_y_list();
    for (const int delta : {-1, 1}) {
        const auto neighbour =
            step_on_page(position, static_cast<int>(xs.size()), static_cast<int>(ys.size()), delta);
        // The next cell is read even where the report has nothing certain to compare it with: read
        // last before the target, it keeps a look-alike of the target from being the essence read
        // just before it (whose panel the target's could not be told from).
        if (!neighbour || undo_reads_.contains(*neighbour) ||
            (delta < 0 && options_.restore_plan->recorded(*neighbour) == nullptr)) {
            continue; // off the page, read already, or nothing of the report to compare it with
        }
        const int x = xs[static_cast<std::size_t>(neighbour->column - 1)];
        const int y = ys[static_cast<std::size_t>(neighbour->row - 1)];
        if (is_empty_slot(page_frame, x, y)) {
            continue; // nothing to click: the comparison says so
        }
        logging::logger().debug("Undo: reading the neighbour at page {} row {} column {}.", neighbour->page,
                                neighbour->row, neighbour->column);
        bool unsure = false;
        const std::optional<EssenceData> read =
            select_and_read(stop_event, user_setting, page_frame, x, y, unsure);
        if (!read) {
            return CellOutcome::stopped;
        }
        undo_reads_[*neighbour] =
            unsure || find_unreadable(*read) ? std::nullopt : std::optional<EssenceData>(*read);
    }
    return CellOutcome::scanned;
}

std::string ScannerEngine::neighbour_mismatch(const cv::Mat& page_frame, GridPosition position) const {
    const std::vector<int> xs = profile_->essence_icon_x_list();
    const std::vector<int> ys = profile_->essence_icon_y_list();
    const int columns = static_cast<int>(xs.size());
    const int rows = static_cast<int>(ys.size());
    const RestorePlan& plan = *options_.restore_plan;
    const EssenceIdentity* target = plan.find(position);
    // What one side of the target tells: the report's essence still there; another one there that is
    // where a list moved by one cell would put it (the target's own, or the one the report saw a cell
    // further out), which means the target may be a look-alike moved in; another one that fits no
    // move (an essence the player replaced); or nothing certain.
    enum class Side { agrees, moved, replaced, unsure };
    std::vector<std::string> problems;
    const auto look_at = [&](int delta) {
        const auto neighbour = step_on_page(position, columns, rows, delta);
        const EssenceIdentity* seen = neighbour ? plan.recorded(*neighbour) : nullptr;
        if (seen == nullptr) {
            return Side::agrees; // the report read nothing certain there: nothing to compare
        }
        const auto read = undo_reads_.find(*neighbour);
        if (read == undo_reads_.end()) {
            const int x = xs[static_cast<std::size_t>(neighbour->column - 1)];
            const int y = ys[static_cast<std::size_t>(neighbour->row - 1)];
            problems.push_back(is_empty_slot(page_frame, x, y)
                                   ? fmt::format("报告中{}有基质，现在是空位", position_text(*neighbour))
                                   : fmt::format("未能查看{}", position_text(*neighbour)));
            return Side::moved;
        }
        if (!read->second) {
            problems.push_back(fmt::format("无法确认{}的基质", position_text(*neighbour)));
            return Side::unsure;
        }
        const EssenceData& now = *read->second;
        if (identity_differences(*seen, now).empty()) {
            return Side::agrees;
        }
        const auto further = step_on_page(*neighbour, columns, rows, delta);
        const EssenceIdentity* further_seen = further ? plan.recorded(*further) : nullptr;
        if ((target != nullptr && identity_differences(*target, now).empty()) ||
            (further_seen != nullptr && identity_differences(*further_seen, now).empty())) {
            problems.push_back(fmt::format("{}现在是报告中相邻位置的基质", position_text(*neighbour)));
            return Side::moved;
        }
        if (further_seen == nullptr) {
            problems.push_back(fmt::format("{}的基质与报告不同", position_text(*neighbour)));
            return Side::unsure;
        }
        logging::logger().debug(
            "Undo: the essence at page {} row {} column {} was replaced since the report.", neighbour->page,
            neighbour->row, neighbour->column);
        return Side::replaced;
    };
    const Side before = look_at(-1);
    const Side after = look_at(1);
    // A move shows on either side; a side that cannot tell is enough only when the other side does
    // not show the report's essence still in place.
    const bool moved = before == Side::moved || after == Side::moved ||
                       (before == Side::unsure && after != Side::agrees) ||
                       (after == Side::unsure && before != Side::agrees);
    if (!moved) {
        return {};
    }
    return fmt::format("相邻位置与报告不符，基质列表可能移动过（{}）", fmt::join(problems, "；"));
}

void ScannerEngine::hold_back_cell(const EssenceData& data, const char* skip_reason,
                                   const std::string& reason, int row, int column) {
    ++held_back_count_;
    {
        const std::lock_guard lock(counts_mutex_);
        ++skipped_essence_count_; // the task's skipped count, as for a scan's skipped cell
    }
    logging::logger().warning("第 {} 页第 {} 行第 {} 列：{}，跳过。", current_page_, row + 1, column + 1,
                              reason);
    core::EssenceEvent event = essence_event_of(data, current_page_, row, column);
    event.dry_run = options_.dry_run;
    event.quality = std::string(core::to_string(EssenceQuality::SKIP));
    event.skip_reason = skip_reason;
    event.reason = reason;
    event_sink().essence(event);
}

void ScannerEngine::report_unreached_targets() {
    const auto& log = logging::logger();
    for (const auto& [position, target] : options_.restore_plan->targets()) {
        if (reached_targets_.contains(position)) {
            continue;
        }
        ++held_back_count_;
        {
            const std::lock_guard lock(counts_mutex_);
            ++skipped_essence_count_;
        }
        log.warning("第 {} 页第 {} 行第 {} 列：未到达该位置，跳过。", position.page, position.row,
                    position.column);
        core::EssenceEvent event = target_event(target);
        event.quality = std::string(core::to_string(EssenceQuality::SKIP));
        event.skip_reason = "not_reached";
        event.reason = "撤销未到达该位置（扫描被中断，或库存变短了）。";
        event.dry_run = options_.dry_run;
        event_sink().essence(event);
    }
    const GamePace::Summary pace = game_pace();
    log.debug("Game pace: {} answers, fastest {:.3f} s, median {:.3f} s, slowest {:.3f} s, limit {:.3f} s.",
              pace.answers, pace.fastest_seconds, pace.median_seconds, pace.slowest_seconds,
              pace.limit_seconds);
    log.info("撤销结束：恢复了 {} 个基质，{} 个位置未处理。", restored_count_, held_back_count_);
    undo_reads_.clear();
}

} // namespace gemsight::scanner
