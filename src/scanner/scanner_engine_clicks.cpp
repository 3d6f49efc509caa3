// The grid scanner's clicks and the waits after them: a cell click until the panel shows the cell's
// essence (confirmed when it may still show the one before), a button click until its new state is
// confirmed. With `fast_scan` the first wait watches the screen, otherwise it is the fixed pause.
#include "scanner/scanner_engine.hpp"

#include "logging/logger.hpp"
#include "scanner/captured_region_source.hpp"
#include "scanner/recognition_pass.hpp"
#include "scanner/selection_check.hpp"

#include <functional>
#include <utility>

namespace gemsight::scanner {

AdaptiveCellWaits& ScannerEngine::adaptive_waits(const core::StopEvent& stop_event) {
    if (!adaptive_waits_) {
        adaptive_waits_.emplace(ctx_, *image_source_, *window_actions_, *profile_, stop_event);
    }
    return *adaptive_waits_;
}

std::optional<ScannerEngine::CellRead>
ScannerEngine::click_cell_and_read(core::StopEvent& stop_event, const settings::UserSetting& user_setting,
                                   const cv::Mat& page_frame, int x, int y) {
    if (!user_setting.fast_scan) {
        window_actions_->click(x, y);
        window_actions_->wait(CLICK_WAIT_SECONDS);
        return CellRead{.data = recognize_essence(*image_source_, ctx_, *profile_)};
    }
    AdaptiveCellWaits& waits = adaptive_waits(stop_event);
    const cv::Mat panel_before = waits.capture_panel();
    window_actions_->click(x, y);
    ScreenWaitResult answer = waits.wait_for_cell(page_frame, x, y, panel_before, CLICK_WAIT_SECONDS);
    switch (answer.outcome) {
    case ScreenWaitOutcome::stopped:
        return std::nullopt;
    case ScreenWaitOutcome::settled: {
        // Read the very pixels that settled, not a new capture.
        CapturedRegionSource settled(*image_source_, waits.panel_region(), std::move(answer.captures.at(1)));
        return CellRead{.data = recognize_essence(settled, ctx_, *profile_), .selection_seen = true};
    }
    case ScreenWaitOutcome::capped:
        break;
    }
    return CellRead{.data = recognize_essence(*image_source_, ctx_, *profile_)};
}

std::optional<EssenceData> ScannerEngine::select_and_read(core::StopEvent& stop_event,
                                                          const settings::UserSetting& user_setting,
                                                          const cv::Mat& page_frame, int x, int y,
                                                          bool& unsure) {
    unsure = false;
    std::optional<CellRead> read = click_cell_and_read(stop_event, user_setting, page_frame, x, y);
    if (!read) {
        return std::nullopt;
    }
    EssenceData data = std::move(read->data);
    const bool first_cell = std::exchange(first_cell_of_run_, false);
    if (!read->selection_seen && !first_cell && !find_unreadable(data) &&
        (!last_panel_ || same_panel(data, *last_panel_))) {
        // The panel may still show the essence before: a lost or late click must not get that
        // essence judged a second time.
        switch (confirm_selection(stop_event, user_setting, data, page_frame, x, y)) {
        case Selection::stopped:
            return std::nullopt;
        case Selection::unsure:
            unsure = true;
            break;
        case Selection::confirmed:
            break;
        }
    }
    return data;
}

ScannerEngine::Selection ScannerEngine::confirm_selection(core::StopEvent& stop_event,
                                                          const settings::UserSetting& user_setting,
                                                          EssenceData& look, const cv::Mat& page_frame, int x,
                                                          int y) {
    const EssenceData first_look = look;
    // The game may be late: one more wait, one more look.
    window_actions_->wait(CLICK_WAIT_SECONDS);
    look = recognize_essence(*image_source_, ctx_, *profile_);
    if (find_unreadable(look) || !same_panel(look, first_look)) {
        return Selection::confirmed;
    }
    // The panel stands still. A card that took the selection mark was clicked: the essence before
    // was simply alike.
    if (card_looks_changed(*image_source_, page_frame, x, y)) {
        return Selection::confirmed;
    }
    // The click was lost: once more, with the same wait as the first.
    std::optional<CellRead> again = click_cell_and_read(stop_event, user_setting, page_frame, x, y);
    if (!again) {
        return Selection::stopped;
    }
    look = std::move(again->data);
    if (again->selection_seen || find_unreadable(look) || !same_panel(look, first_look) ||
        card_looks_changed(*image_source_, page_frame, x, y)) {
        return Selection::confirmed;
    }
    return Selection::unsure;
}

void ScannerEngine::settle_grid_after_drag(core::StopEvent& stop_event,
                                           const settings::UserSetting& user_setting) {
    if (!user_setting.fast_scan) {
        return;
    }
    (void)adaptive_waits(stop_event).wait_for_grid_at_rest(SETTLE_WAIT_SECONDS);
}

ClickVerification ScannerEngine::click_button_verified(core::StopEvent& stop_event,
                                                       const settings::UserSetting& user_setting,
                                                       ActionType type, bool want_on) {
    ClickWait after_click;
    if (user_setting.fast_scan) {
        // Watching the button until it shows the wanted state replaces the fixed pause; the checking
        // stays the verifier's, as after the fixed pause.
        after_click = [&waits = adaptive_waits(stop_event)](ActionType clicked, bool on,
                                                            const std::function<void()>& click) {
            // The stat rows before the click tell this essence's answer from a late answer to an
            // earlier click that moved the panel on.
            const cv::Mat stats_before = waits.capture_stats();
            click();
            const ScreenWaitResult answer =
                clicked == ActionType::CLICK_LOCK
                    ? waits.wait_for_lock_button(on ? core::LockStatusLabel::LOCKED
                                                    : core::LockStatusLabel::NOT_LOCKED,
                                                 stats_before, CLICK_WAIT_SECONDS)
                    : waits.wait_for_deprecate_button(on ? core::AbandonStatusLabel::ABANDONED
                                                         : core::AbandonStatusLabel::NOT_ABANDONED,
                                                      stats_before, CLICK_WAIT_SECONDS);
            // Settled or capped, the verifier then reads the button at once and counts only a
            // confident match: the watch goes by the label alone, which a banner over the button
            // can fake for a frame or two.
            return answer.outcome == ScreenWaitOutcome::stopped ? ClickWaitAnswer::stopped
                                                                : ClickWaitAnswer::unknown;
        };
    }
    ActionVerifier verifier(ctx_, *image_source_, *window_actions_, *profile_, CLICK_WAIT_SECONDS,
                            std::move(after_click));
    return verifier.click_and_verify(type, want_on);
}

void ScannerEngine::log_click_failure(const EssenceData& data, ActionType type, int row, int column) const {
    logging::logger().error(
        "无法确认第 {} 页第 {} 行第 {} 列的基质（{}）的{}按钮已切换，游戏可能没有收到点击，{}。",
        current_page_, row + 1, column + 1, plain_stats_text(data, *ctx_.static_game_data),
        type == ActionType::CLICK_LOCK ? "锁定" : "弃用",
        options_.restore_plan ? "停止撤销" : "停止基质扫描");
}

} // namespace gemsight::scanner
