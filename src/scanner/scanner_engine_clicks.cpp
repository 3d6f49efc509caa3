// The grid scanner's clicks and the waits after them. A cell click is judged only once the screen
// provably shows the clicked essence, settled; a button click is made once and watched until the
// button shows its new state on the same essence. Both wait as long as the game's learnt pace allows,
// with or without fast waits: fast waits only drop the fixed pause before the first look.
#include "scanner/scanner_engine.hpp"

#include "logging/logger.hpp"
#include "scanner/captured_region_source.hpp"
#include "scanner/card_marks.hpp"
#include "scanner/recognition_pass.hpp"

#include <utility>

namespace gemsight::scanner {

AdaptiveCellWaits& ScannerEngine::adaptive_waits(const core::StopEvent& stop_event) {
    if (!adaptive_waits_) {
        adaptive_waits_.emplace(ctx_, *image_source_, *window_actions_, *profile_, stop_event);
    }
    return *adaptive_waits_;
}

PanelSettleWaits& ScannerEngine::settle_waits(const core::StopEvent& stop_event) {
    if (!settle_waits_) {
        settle_waits_.emplace(ctx_, *image_source_, *window_actions_, *profile_, stop_event,
                              adaptive_waits(stop_event), pace_);
    }
    return *settle_waits_;
}

double ScannerEngine::first_pause_seconds(const settings::UserSetting& user_setting) {
    // Without fast waits the answer is read once the fixed pause has passed. Proving it settled takes
    // two frames of looking, so the looking starts that much earlier and the proof is done when the
    // pause ends: a quick game is read when it always was. What counts as settled is unchanged.
    return user_setting.fast_scan ? 0.0 : CLICK_WAIT_SECONDS - PanelSettleWaits::STILL_SECONDS;
}

CellAnswer ScannerEngine::click_cell_and_wait(core::StopEvent& stop_event,
                                              const settings::UserSetting& user_setting, int x, int y,
                                              bool already_selected) {
    PanelSettleWaits& waits = settle_waits(stop_event);
    CellBefore before{.card = waits.capture(waits.card_region(x, y)),
                      .panel = waits.capture(waits.panel_region()),
                      .previous_card_inside = last_card_inside_,
                      .already_selected = already_selected};
    window_actions_->click(x, y);
    return waits.wait_for_cell(x, y, before, first_pause_seconds(user_setting),
                               [this, x, y] { window_actions_->click(x, y); });
}

CardSelection ScannerEngine::selection_at_start(core::StopEvent& stop_event, const cv::Mat& page_frame, int x,
                                                int y) {
    PanelSettleWaits& waits = settle_waits(stop_event);
    const auto card_in_frame = [&](int card_x, int card_y) -> cv::Mat {
        const core::Region region = waits.card_region(card_x, card_y);
        const cv::Rect rect(region.x0(), region.y0(), region.width(), region.height());
        if (page_frame.empty() || (rect & cv::Rect(0, 0, page_frame.cols, page_frame.rows)) != rect) {
            return {};
        }
        return page_frame(rect);
    };
    std::vector<cv::Mat> others;
    for (const int other_y : profile_->essence_icon_y_list()) {
        for (const int other_x : profile_->essence_icon_x_list()) {
            if (others.size() < 2 && !(other_x == x && other_y == y) &&
                !is_empty_slot(page_frame, other_x, other_y)) {
                others.push_back(card_in_frame(other_x, other_y));
            }
        }
    }
    return selection_of(card_in_frame(x, y), others);
}

bool ScannerEngine::move_selection_off(core::StopEvent& stop_event, const settings::UserSetting& user_setting,
                                       const cv::Mat& page_frame, int x, int y) {
    // Whether the first card holds the selection could not be told: another card is selected first,
    // so the first cell's click shows on screen like every other.
    for (const int other_y : profile_->essence_icon_y_list()) {
        for (const int other_x : profile_->essence_icon_x_list()) {
            if ((other_x == x && other_y == y) || is_empty_slot(page_frame, other_x, other_y)) {
                continue;
            }
            const CellAnswer answer = click_cell_and_wait(stop_event, user_setting, other_x, other_y, false);
            if (answer.outcome == AnswerOutcome::settled) {
                last_card_inside_ = card_inside(answer.card).clone();
            }
            return answer.outcome != AnswerOutcome::stopped;
        }
    }
    return true; // a page of one card: nothing else to select
}

std::optional<EssenceData> ScannerEngine::select_and_read(core::StopEvent& stop_event,
                                                          const settings::UserSetting& user_setting,
                                                          const cv::Mat& page_frame, int x, int y,
                                                          bool& unsure) {
    unsure = false;
    bool already_selected = false;
    if (std::exchange(first_cell_of_run_, false)) {
        // The first card may hold the selection already, and then its click changes nothing on screen.
        switch (selection_at_start(stop_event, page_frame, x, y)) {
        case CardSelection::selected:
            already_selected = true;
            break;
        case CardSelection::not_selected:
            break;
        case CardSelection::unknown:
            if (!move_selection_off(stop_event, user_setting, page_frame, x, y)) {
                return std::nullopt;
            }
            break;
        }
    }
    const CellAnswer answer = click_cell_and_wait(stop_event, user_setting, x, y, already_selected);
    switch (answer.outcome) {
    case AnswerOutcome::stopped:
        return std::nullopt;
    case AnswerOutcome::unanswered:
        // Nothing proves which essence the panel shows: it is read for the report only.
        unsure = true;
        unanswered_why_ = answer.last_look;
        ++unanswered_in_a_row_;
        last_card_inside_.reset();
        return recognize_essence(*image_source_, ctx_, *profile_);
    case AnswerOutcome::settled:
        break;
    }
    unanswered_in_a_row_ = 0;
    last_card_inside_ = card_inside(answer.card).clone();
    PanelSettleWaits& waits = settle_waits(stop_event);
    // Read the very pixels that settled, not a new capture.
    CapturedRegionSource settled(*image_source_, waits.panel_region(), answer.panel);
    if (options_.settled_panel_observer) {
        options_.settled_panel_observer(settled);
    }
    EssenceData data = recognize_essence(settled, ctx_, *profile_);
    // A button state read with less than a confident match is no state at all.
    if (!waits.confident_button(answer.panel, ActionType::CLICK_LOCK)) {
        data.lock_label = core::LockStatusLabel::MAYBE_LOCKED;
    }
    if (!waits.confident_button(answer.panel, ActionType::CLICK_ABANDON)) {
        data.abandon_label = core::AbandonStatusLabel::MAYBE_ABANDONED;
    }
    return data;
}

bool ScannerEngine::game_stopped_answering() const {
    return unanswered_in_a_row_ >= UNANSWERED_CELLS_BEFORE_STOP;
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
    PanelSettleWaits& waits = settle_waits(stop_event);
    const cv::Mat panel_before = waits.capture(waits.panel_region());
    const core::Point button =
        type == ActionType::CLICK_LOCK ? profile_->LOCK_BUTTON_POS() : profile_->DEPRECATE_BUTTON_POS();
    window_actions_->click(button.x, button.y);
    // One click only: while it may still land, a second one would undo it.
    const ButtonAnswer answer =
        waits.wait_for_button(type, want_on, panel_before, first_pause_seconds(user_setting));
    ClickVerification record{.type = type, .want_on = want_on, .clicks = 1};
    switch (answer.outcome) {
    case AnswerOutcome::stopped:
        record.stopped = true;
        break;
    case AnswerOutcome::unanswered:
        record.outcome = VerificationOutcome::failed;
        break;
    case AnswerOutcome::settled: {
        // Prompt: on screen by the end of the fixed pause. With fixed waits the looks that prove it
        // settled end with the pause (within a poll's rounding); with fast waits they follow it.
        const double prompt_seconds =
            CLICK_WAIT_SECONDS +
            (user_setting.fast_scan ? PanelSettleWaits::STILL_SECONDS : PanelSettleWaits::POLL_SECONDS / 2);
        record.outcome = answer.seconds <= prompt_seconds ? VerificationOutcome::verified
                                                          : VerificationOutcome::verified_late;
        break;
    }
    }
    return record;
}

void ScannerEngine::log_click_failure(const EssenceData& data, ActionType type, int row, int column) const {
    logging::logger().error(
        "无法确认第 {} 页第 {} 行第 {} 列的基质（{}）的{}按钮已切换，游戏可能没有收到点击，{}。",
        current_page_, row + 1, column + 1, plain_stats_text(data, *ctx_.static_game_data),
        type == ActionType::CLICK_LOCK ? "锁定" : "弃用",
        options_.restore_plan ? "停止撤销" : "停止基质扫描");
}

} // namespace gemsight::scanner
