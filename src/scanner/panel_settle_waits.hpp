// The waits that decide when the game's screen provably shows the answer to a click. After a cell
// click: the clicked card shows the selection, the panel has stood still for at least two frames,
// the card's marks agree with the panel, and the panel's stats are no longer those shown before the
// selection moved (unless the two cards look alike). After a lock or deprecate click: the button
// shows its new state while the rest of the panel stays the same essence. Both wait as long as the
// game's learnt pace allows and never click again on their own.
#pragma once

#include "core/interfaces.hpp"
#include "core/stop_event.hpp"
#include "layout/resolution_profile.hpp"
#include "scanner/action_decision.hpp"
#include "scanner/adaptive_cell_waits.hpp"
#include "scanner/game_pace.hpp"
#include "scanner/scanner_context.hpp"

#include <opencv2/core/mat.hpp>

#include <functional>
#include <optional>
#include <string>

namespace gemsight::scanner {

enum class AnswerOutcome {
    settled,    // the screen shows the answer, settled
    unanswered, // the long limit passed first
    stopped,    // a stop was asked
};

struct CellAnswer {
    AnswerOutcome outcome = AnswerOutcome::unanswered;
    cv::Mat panel;          // when settled: the panel region as it settled
    cv::Mat card;           // when settled: the clicked card as it settled
    double seconds = 0.0;   // from the click to the end of the wait
    bool reclicked = false; // the cell was clicked once more because the panel had not changed
    // When unanswered: the check the last look failed, in the player's words.
    std::string last_look;
};

struct ButtonAnswer {
    AnswerOutcome outcome = AnswerOutcome::unanswered;
    double seconds = 0.0;
};

// What a cell's wait compares with, taken just before the click.
struct CellBefore {
    cv::Mat card;  // the clicked card
    cv::Mat panel; // the panel region
    // The inside of the card of the essence judged just before (same page), if any: a panel whose
    // stats did not change is this cell's own only when its card looks exactly alike.
    std::optional<cv::Mat> previous_card_inside;
    // The card already wore the selection frame before the click: the click changes nothing on
    // screen, and a settled panel that agrees with the card is its essence.
    bool already_selected = false;
};

class PanelSettleWaits {
public:
    // A panel counts as settled once it has stood still this long: two frames at 60 Hz, so a frame
    // drawn half-way through a change is never taken for the finished one.
    static constexpr double STILL_SECONDS = 2.0 / 60.0;
    static constexpr double POLL_SECONDS = 0.017;
    // How long a panel whose stats equal the previous essence's must stand still before it counts
    // as a look-alike essence's own: ten frames, well beyond a half-drawn frame.
    static constexpr double LOOK_ALIKE_STILL_SECONDS = 10.0 / 60.0;

    // Everything is borrowed for the length of one run; `geometry` gives the panel and card regions.
    PanelSettleWaits(const ScannerContext& ctx, core::ImageSource& image_source,
                     core::WindowActions& window_actions, const layout::ResolutionProfile& profile,
                     const core::StopEvent& stop_event, const AdaptiveCellWaits& geometry, GamePace& pace);

    [[nodiscard]] core::Region panel_region() const { return geometry_.panel_region(); }
    [[nodiscard]] core::Region card_region(int x, int y) const { return geometry_.card_region(x, y); }
    [[nodiscard]] cv::Mat capture(const core::Region& region);

    // After a click on the card at (x, y), waiting `first_pause_seconds` before the first look (the
    // fixed pause of a scan without fast waits). `reclick` clicks the cell again: used once, when
    // the panel has not changed in half the limit (a cell click selects, it never
    // toggles, so a second one cannot undo the first).
    [[nodiscard]] CellAnswer wait_for_cell(int x, int y, const CellBefore& before, double first_pause_seconds,
                                           const std::function<void()>& reclick);

    // After a click on the lock or deprecate button that should leave it `want_on`; `panel_before`
    // is the panel just before the click.
    [[nodiscard]] ButtonAnswer wait_for_button(ActionType type, bool want_on, const cv::Mat& panel_before,
                                               double first_pause_seconds);

    // The button's state read from a panel capture, counting only a confident match.
    [[nodiscard]] std::optional<bool> confident_button(const cv::Mat& panel, ActionType type) const;

    // The panel without its rarity mark and buttons: what tells one essence's stats from another's.
    [[nodiscard]] cv::Mat identity_part(const cv::Mat& panel) const;

    [[nodiscard]] const GamePace& pace() const { return pace_; }

private:
    [[nodiscard]] cv::Mat crop(const cv::Mat& panel, const core::Region& region) const;
    [[nodiscard]] bool panel_agrees_with_card(const cv::Mat& panel, const cv::Mat& card) const;

    const ScannerContext& ctx_;
    core::ImageSource& image_source_;
    core::WindowActions& window_actions_;
    const layout::ResolutionProfile& profile_;
    const core::StopEvent& stop_event_;
    const AdaptiveCellWaits& geometry_;
    GamePace& pace_;
};

} // namespace gemsight::scanner
