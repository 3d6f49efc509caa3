// The undo steps of the grid scanner: at each position its restore plan names, check that the essence
// is still the one the report saw, and click back only the buttons whose state the scan changed.
#include "scanner/scanner_engine.hpp"

#include "logging/logger.hpp"
#include "scanner/recognition_pass.hpp"

#include <fmt/format.h>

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
    // The same cell step as a scan's: a lost or late cell click must not get the essence before
    // restored in this one's place.
    bool unsure = false;
    const std::optional<EssenceData> read =
        select_and_read(stop_event, user_setting, page_frame, x, y, unsure);
    if (!read) {
        reached_targets_.erase(position); // not looked at: reported as unreached
        log.info("撤销被中断。");
        return CellOutcome::stopped;
    }
    const EssenceData& data = *read;
    if (unsure) {
        hold_back_cell(data, "unsure_selection", "无法确认点击已选中这个基质", row, column);
        return stop_if_game_stopped_answering();
    }
    if (const auto unreadable = find_unreadable(data)) {
        hold_back_cell(data, "unreadable", unreadable->describe() + "无法识别", row, column);
        return CellOutcome::scanned;
    }
    const RestoreDecision decision = decide_restore(*target, data);
    if (!decision.same_essence) {
        hold_back_cell(data, "changed", decision.mismatch, row, column);
        return CellOutcome::scanned;
    }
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

void ScannerEngine::hold_back_cell(const EssenceData& data, const char* skip_reason,
                                   const std::string& reason, int row, int column) {
    ++held_back_count_;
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
        log.warning("第 {} 页第 {} 行第 {} 列：未到达该位置，跳过。", position.page, position.row,
                    position.column);
        core::EssenceEvent event = target_event(target);
        event.quality = std::string(core::to_string(EssenceQuality::SKIP));
        event.skip_reason = "not_reached";
        event.reason = "撤销未到达该位置（扫描被中断，或库存变短了）。";
        event.dry_run = options_.dry_run;
        event_sink().essence(event);
    }
    log.info("撤销结束：恢复了 {} 个基质，{} 个位置未处理。", restored_count_, held_back_count_);
}

} // namespace gemsight::scanner
