// Waits for a click's answer to be provably on screen, for as long as the game's pace allows.
#include "scanner/panel_settle_waits.hpp"

#include "logging/logger.hpp"
#include "scanner/card_marks.hpp"
#include "scanner/screen_waiter.hpp"

#include <fmt/format.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <string>

namespace gemsight::scanner {
namespace {

// Around the rarity mark and the buttons, left out of the stat band, in logical pixels.
constexpr int HIDDEN_MARGIN = 10;

// Screens the wait has looked at, with the moment the current unbroken run of identical ones began.
class StillRun {
public:
    // Returns how long the screen has stood still, on the wait's own clock.
    double look(const cv::Mat& panel, const cv::Mat& card, double at_seconds) {
        if (!started_ || !same_pixels(panel, panel_) || !same_pixels(card, card_)) {
            panel_ = panel;
            card_ = card;
            since_seconds_ = at_seconds;
            started_ = true;
        }
        return at_seconds - since_seconds_;
    }

private:
    bool started_ = false;
    cv::Mat panel_;
    cv::Mat card_;
    double since_seconds_ = 0.0;
};

// The wait's clock: the sleeps alone when the clock does not move with them (a test double), the
// clock when captures take real time too.
class WaitClock {
public:
    explicit WaitClock(core::WindowActions& actions) : actions_(actions), start_(actions.now()) {}
    [[nodiscard]] double elapsed() const {
        return std::max(slept_, std::chrono::duration<double>(actions_.now() - start_).count());
    }
    void sleep(double seconds) {
        actions_.wait(seconds);
        slept_ += seconds;
    }

private:
    core::WindowActions& actions_;
    std::chrono::steady_clock::time_point start_;
    double slept_ = 0.0;
};

} // namespace

PanelSettleWaits::PanelSettleWaits(const ScannerContext& ctx, core::ImageSource& image_source,
                                   core::WindowActions& window_actions,
                                   const layout::ResolutionProfile& profile,
                                   const core::StopEvent& stop_event, const AdaptiveCellWaits& geometry,
                                   GamePace& pace)
    : ctx_(ctx), image_source_(image_source), window_actions_(window_actions), profile_(profile),
      stop_event_(stop_event), geometry_(geometry), pace_(pace) {}

cv::Mat PanelSettleWaits::capture(const core::Region& region) {
    return image_source_.screenshot(region);
}

cv::Mat PanelSettleWaits::crop(const cv::Mat& panel, const core::Region& region) const {
    const core::Region whole = panel_region();
    const cv::Rect wanted(region.x0() - whole.x0(), region.y0() - whole.y0(), region.width(),
                          region.height());
    const cv::Rect inside = wanted & cv::Rect(0, 0, panel.cols, panel.rows);
    if (inside.empty()) {
        return {};
    }
    return panel(inside);
}

cv::Mat PanelSettleWaits::identity_part(const cv::Mat& panel) const {
    // The band of the three stat rows, names and levels, across the whole panel: the title, stars and
    // picture above it follow the essence too, but a half-drawn panel can show them already new over
    // the old stats. Any button or rarity mark inside the band is blanked.
    const core::Region whole = panel_region();
    const int top =
        std::min({profile_.STATS_0_ROI().y0(), profile_.STATS_1_ROI().y0(), profile_.STATS_2_ROI().y0()});
    const int bottom =
        std::max({profile_.STATS_0_ROI().y1(), profile_.STATS_1_ROI().y1(), profile_.STATS_2_ROI().y1()});
    const cv::Rect band =
        cv::Rect(0, top - whole.y0(), panel.cols, bottom - top) & cv::Rect(0, 0, panel.cols, panel.rows);
    if (band.empty()) {
        return {};
    }
    cv::Mat part = panel(band).clone();
    for (const core::Region& hidden :
         {profile_.RARITY_ROI(), profile_.LOCK_BUTTON_ROI(), profile_.DEPRECATE_BUTTON_ROI()}) {
        // With a margin: a button's drawn face is larger than the part read of it.
        const cv::Rect wanted(hidden.x0() - whole.x0() - HIDDEN_MARGIN,
                              hidden.y0() - whole.y0() - band.y - HIDDEN_MARGIN,
                              hidden.width() + 2 * HIDDEN_MARGIN, hidden.height() + 2 * HIDDEN_MARGIN);
        const cv::Rect inside = wanted & cv::Rect(0, 0, part.cols, part.rows);
        if (!inside.empty()) {
            part(inside).setTo(cv::Scalar::all(0));
        }
    }
    return part;
}

std::optional<bool> PanelSettleWaits::confident_button(const cv::Mat& panel, ActionType type) const {
    if (type == ActionType::CLICK_LOCK) {
        const cv::Mat button = crop(panel, profile_.LOCK_BUTTON_ROI());
        if (button.empty()) {
            return std::nullopt;
        }
        const auto [label, score] =
            ctx_.lock_status_recognizer->recognize_roi_fallback(button, core::LockStatusLabel::MAYBE_LOCKED);
        if (label == core::LockStatusLabel::MAYBE_LOCKED ||
            score < ctx_.lock_status_recognizer->profile().high_threshold) {
            return std::nullopt;
        }
        return label == core::LockStatusLabel::LOCKED;
    }
    const cv::Mat button = crop(panel, profile_.DEPRECATE_BUTTON_ROI());
    if (button.empty()) {
        return std::nullopt;
    }
    const auto [label, score] = ctx_.abandon_status_recognizer->recognize_roi_fallback(
        button, core::AbandonStatusLabel::MAYBE_ABANDONED);
    if (label == core::AbandonStatusLabel::MAYBE_ABANDONED ||
        score < ctx_.abandon_status_recognizer->profile().high_threshold) {
        return std::nullopt;
    }
    return label == core::AbandonStatusLabel::ABANDONED;
}

bool PanelSettleWaits::panel_agrees_with_card(const cv::Mat& panel, const cv::Mat& card) const {
    const std::optional<bool> locked = confident_button(panel, ActionType::CLICK_LOCK);
    const std::optional<bool> deprecated = confident_button(panel, ActionType::CLICK_ABANDON);
    const auto lock = !locked   ? core::LockStatusLabel::MAYBE_LOCKED
                      : *locked ? core::LockStatusLabel::LOCKED
                                : core::LockStatusLabel::NOT_LOCKED;
    const auto abandon = !deprecated   ? core::AbandonStatusLabel::MAYBE_ABANDONED
                         : *deprecated ? core::AbandonStatusLabel::ABANDONED
                                       : core::AbandonStatusLabel::NOT_ABANDONED;
    return card_agrees_with_panel(read_card_marks(card), lock, abandon,
                                  mean_colour(crop(panel, profile_.RARITY_ROI())));
}

CellAnswer PanelSettleWaits::wait_for_cell(int x, int y, const CellBefore& before, double first_pause_seconds,
                                           const std::function<void()>& reclick) {
    CellAnswer answer;
    WaitClock clock(window_actions_);
    const double limit = pace_.long_limit_seconds();
    const core::Region card_region = geometry_.card_region(x, y);
    const core::Region panel_region = geometry_.panel_region();
    // The stats shown before the selection reached this card: at first the panel before the click,
    // then whatever settled there while the card had not yet changed (a late answer to an earlier
    // click).
    cv::Mat reference = identity_part(before.panel);
    StillRun still;
    std::optional<double> stop_seen_at;
    if (first_pause_seconds > 0.0) {
        clock.sleep(std::min(first_pause_seconds, limit));
    }
    for (;;) {
        const double now = clock.elapsed();
        if (now > limit) {
            answer.outcome = AnswerOutcome::unanswered;
            break;
        }
        const cv::Mat panel = capture(panel_region);
        const cv::Mat card = capture(card_region);
        const double still_for = still.look(panel, card, now);
        const bool card_changed = !same_pixels(card, before.card);
        const bool settled = still_for >= STILL_SECONDS - 1e-9;
        // A late answer to an earlier click stands still for long before this card changes; a new
        // panel drawn a frame before the card's selection (a live window draws, and is captured,
        // piece by piece) must not become the reference it is then compared with.
        if (!card_changed && still_for >= LOOK_ALIKE_STILL_SECONDS - 1e-9) {
            reference = identity_part(panel);
        }
        const bool selection_shown = card_changed || before.already_selected;
        const bool agrees = settled && selection_shown && panel_agrees_with_card(panel, card);
        answer.last_look = !settled           ? "面板未静止"
                           : !selection_shown ? "卡片未显示选中"
                           : !agrees          ? "卡片与面板不符"
                                              : "属性仍与上一个基质相同";
        if (agrees) {
            const bool stats_moved = !same_pixels(identity_part(panel), reference);
            // Cards alike (same picture, rarity and marks) can still hold different stats, and a
            // half-drawn panel shows the new card's look over the old stats: unchanged stats count
            // as this essence's only after standing still far longer than any half-drawn frame.
            const bool look_alike = before.previous_card_inside &&
                                    same_pixels(card_inside(card), *before.previous_card_inside) &&
                                    still_for >= LOOK_ALIKE_STILL_SECONDS - 1e-9;
            const bool selected_all_along = before.already_selected && !card_changed;
            if (stats_moved || look_alike || selected_all_along) {
                answer.outcome = AnswerOutcome::settled;
                answer.panel = panel;
                answer.card = card;
                break;
            }
        }
        // A stop ends the wait, but an answer already showing is given the few frames it needs to
        // settle: the cell is finished.
        if (stop_event_.is_set()) {
            if (!stop_seen_at) {
                stop_seen_at = now;
            }
            if (!card_changed || now - *stop_seen_at > STILL_SECONDS + 2 * POLL_SECONDS) {
                answer.outcome = AnswerOutcome::stopped;
                break;
            }
        }
        // The panel unchanged after half the limit: the click was lost (the card may still look
        // changed, drawn late or under the pointer). Selecting again cannot undo anything.
        if (!answer.reclicked && reclick && now >= limit / 2 && same_pixels(panel, before.panel)) {
            answer.reclicked = true;
            reclick();
        }
        clock.sleep(POLL_SECONDS);
    }
    answer.seconds = clock.elapsed();
    if (answer.outcome == AnswerOutcome::settled) {
        pace_.record(answer.seconds);
    }
    logging::logger().debug("[PanelSettleWaits] cell ({}, {}): {} after {:.3f} s (limit {:.3f} s)", x, y,
                            answer.outcome == AnswerOutcome::settled   ? "settled"
                            : answer.outcome == AnswerOutcome::stopped ? "stopped"
                                                                       : "no answer",
                            answer.seconds, limit);
    return answer;
}

ButtonAnswer PanelSettleWaits::wait_for_button(ActionType type, bool want_on, const cv::Mat& panel_before,
                                               double first_pause_seconds) {
    ButtonAnswer answer;
    WaitClock clock(window_actions_);
    const double limit = pace_.long_limit_seconds();
    const core::Region panel_region = geometry_.panel_region();
    const cv::Mat essence = identity_part(panel_before);
    StillRun still;
    const cv::Mat no_card;
    std::string last_look = "none";
    if (first_pause_seconds > 0.0) {
        clock.sleep(std::min(first_pause_seconds, limit));
    }
    for (;;) {
        if (stop_event_.is_set()) {
            answer.outcome = AnswerOutcome::stopped;
            break;
        }
        const double now = clock.elapsed();
        if (now > limit) {
            answer.outcome = AnswerOutcome::unanswered;
            break;
        }
        const cv::Mat panel = capture(panel_region);
        const bool settled = still.look(panel, no_card, now) >= STILL_SECONDS - 1e-9;
        const std::optional<bool> state = confident_button(panel, type);
        const bool same_essence = same_pixels(identity_part(panel), essence);
        if (settled && state == want_on && same_essence) {
            answer.outcome = AnswerOutcome::settled;
            break;
        }
        last_look = fmt::format("still {}, button {}, same essence {}", settled,
                                state ? (*state ? "on" : "off") : "unknown", same_essence);
        clock.sleep(POLL_SECONDS);
    }
    answer.seconds = clock.elapsed();
    if (answer.outcome == AnswerOutcome::settled) {
        pace_.record(answer.seconds);
    }
    logging::logger().debug("[PanelSettleWaits] {} button: {} after {:.3f} s (limit {:.3f} s, last look: {})",
                            type == ActionType::CLICK_LOCK ? "lock" : "deprecate",
                            answer.outcome == AnswerOutcome::settled   ? "settled"
                            : answer.outcome == AnswerOutcome::stopped ? "stopped"
                                                                       : "no answer",
                            answer.seconds, limit, last_look);
    return answer;
}

} // namespace gemsight::scanner
