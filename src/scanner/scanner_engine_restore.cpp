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
    const std::optional<EssenceData> read = click_cell_and_read(stop_event, user_setting, page_frame, x, y);
    if (!read) {
        reached_targets_.erase(position); // not looked at: reported as unreached
        log.info("撤销被中断。");
        return CellOutcome::stopped;
    }
    const EssenceData& data = *read;
    const RestoreDecision decision = decide_restore(*target, data);
    core::EssenceEvent event = essence_event_of(data, current_page_, row, column);
    event.dry_run = options_.dry_run;
    if (!decision.same_essence) {
        ++held_back_count_;
        log.warning("第 {} 页第 {} 行第 {} 列：{}，跳过。", position.page, position.row, position.column,
                    decision.mismatch);
        event.quality = std::string(core::to_string(EssenceQuality::SKIP));
        event.skip_reason = "changed";
        event.reason = decision.mismatch;
        event_sink().essence(event);
        return CellOutcome::scanned;
    }
    std::vector<core::EssenceClick> clicks;
    EssenceData state = data;
    bool stopped = false;
    for (const ActionType type : decision.clicks) {
        const bool lock_button = type == ActionType::CLICK_LOCK;
        if (!options_.dry_run) {
            stopped = !click_button_and_wait(stop_event, user_setting, type, state);
        }
        clicks.push_back({.button = lock_button ? "lock" : "deprecate", .clicked = !options_.dry_run});
        if (stopped) {
            break;
        }
    }
    ++restored_count_;
    event.quality = "restore";
    event.reason = decision.clicks.empty() ? "已是扫描前的状态，无需点击。" : "已恢复为扫描前的状态。";
    add_clicks(event, clicks);
    log.opt({.colors = true})
        .success(fmt::format("第 {} 页第 {} 行第 {} 列：{}", position.page, position.row, position.column,
                             event.reason));
    event_sink().essence(event);
    return stopped ? CellOutcome::stopped : CellOutcome::scanned;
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
