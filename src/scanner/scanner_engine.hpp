// The grid scanner: walks the visible inventory page cell by cell, judges each essence, clicks the
// lock and deprecate buttons as the settings ask, and counts essences per weapon.
#pragma once

#include "core/event_sink.hpp"
#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "scanner/action_decision.hpp"
#include "scanner/adaptive_cell_waits.hpp"
#include "scanner/card_marks.hpp"
#include "scanner/click_verification.hpp"
#include "scanner/essence_data.hpp"
#include "scanner/game_pace.hpp"
#include "scanner/panel_settle_waits.hpp"
#include "scanner/restore_plan.hpp"
#include "scanner/scanner_context.hpp"
#include "settings/user_setting.hpp"
#include "settings/user_setting_manager.hpp"

#include <opencv2/core/mat.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace gemsight::scanner {

using WeaponEssenceCounts = std::map<std::string, int>;

// How a run acts on what it finds; the defaults are the plain scan.
struct ScanOptions {
    // A preview: walk and judge everything, click cells and drag pages, but no lock or deprecate button.
    bool dry_run = false;
    // Replaces the settings' `auto_page_flip` for the page-flipping engine (an undo repeats its
    // report's walk whatever the settings say now).
    std::optional<bool> page_flip;
    // An undo: instead of judging, put back the states this plan records, where the essence at the
    // position is still the same one.
    std::shared_ptr<const RestorePlan> restore_plan;
    // Sees the panel of every cell whose click provably settled, before any judgement, as recognition
    // reads it (the settled pixels, in logical units); calibration collects what the game draws there.
    std::function<void(core::ImageSource& settled_panel)> settled_panel_observer;
};

class ScannerEngine : public core::AutomationEngine, public core::EventSource {
public:
    ScannerEngine(ScannerContext ctx, std::shared_ptr<core::ImageSource> image_source,
                  std::shared_ptr<core::WindowActions> window_actions,
                  std::shared_ptr<settings::UserSettingManager> user_setting_manager,
                  std::shared_ptr<const layout::ResolutionProfile> profile);

    void execute(core::StopEvent& stop_event) override;
    [[nodiscard]] std::string_view task_type() const override;
    [[nodiscard]] core::TaskStartedEvent started_event() const override;

    // Set before the run.
    void set_scan_options(ScanOptions options) { options_ = std::move(options); }
    [[nodiscard]] const ScanOptions& scan_options() const { return options_; }

    // A snapshot; safe to call from any thread while a run goes on.
    [[nodiscard]] WeaponEssenceCounts get_weapon_essence_counts() const;
    [[nodiscard]] int get_total_essence_count() const;
    // Essences left alone because a reading or the cell click could not be trusted.
    [[nodiscard]] int get_skipped_essence_count() const;
    // What the adaptive waits of the last run cost (all zero when fast scanning was off). Read it
    // after the run.
    [[nodiscard]] AdaptiveWaitStatistics adaptive_wait_statistics() const;
    // How fast the game answered the last run's clicks. Read it after the run.
    [[nodiscard]] GamePace::Summary game_pace() const { return pace_.summary(); }

protected:
    // Without fast waits, when the answer to a click on a cell or a button is read at the earliest
    // (the looks that prove it settled end then); a fast scan looks at once. Either way the wait goes
    // on until the answer is on screen, within the learnt limit.
    static constexpr double CLICK_WAIT_SECONDS = 0.3;
    // Cells in a row whose click got no provable answer within the limit before the scan stops: the
    // game has stopped answering.
    static constexpr int UNANSWERED_CELLS_BEFORE_STOP = 3;
    // The pause after bringing the window up; a fast scan's wait for the grid after a drag is capped by it.
    static constexpr double SETTLE_WAIT_SECONDS = 0.5;

    enum class CellOutcome {
        scanned,         // judged, or skipped (unreadable, uncertain button state, unsure selection)
        window_inactive, // the game left the foreground; nothing was clicked
        stopped,         // a stop was asked; nothing was clicked
        inventory_end,   // the cell holds no card: the essences ended before it
        click_failed,    // a button click could not be confirmed: the scan must stop
        unanswered,      // the game stopped answering cell clicks within the limit: the scan must stop
    };

    virtual void execute_grid_scan(core::StopEvent& stop_event);

    // Window missing, settle, scene check. False when the run must not go on.
    bool prepare_window_and_scene(const char* missing_window_message);
    // Starts the counters of a new run.
    void reset_counters();

    // One capture of the page as it stands, used to tell cards from empty slots before clicking.
    [[nodiscard]] cv::Mat capture_page();
    // Per-cell steps; `row` and `column` are 0-based positions on the page.
    CellOutcome scan_cell(core::StopEvent& stop_event, const settings::UserSetting& user_setting,
                          const cv::Mat& page_frame, int row, int column, int x, int y);

    // Clicks the icon and waits until the screen provably shows the clicked essence, settled.
    CellAnswer click_cell_and_wait(core::StopEvent& stop_event, const settings::UserSetting& user_setting,
                                   int x, int y, bool already_selected);
    // Whether the run's first card wore the selection frame in the page as captured before any click.
    CardSelection selection_at_start(core::StopEvent& stop_event, const cv::Mat& page_frame, int x, int y);
    // Before the run's first cell, when it cannot be told whether that card holds the selection:
    // selects another card of the page, so the first cell's click shows on screen. False on a stop.
    bool move_selection_off(core::StopEvent& stop_event, const settings::UserSetting& user_setting,
                            const cv::Mat& page_frame, int x, int y);
    // The whole cell step before any judgement: click, wait, read the settled panel. `unsure` is set
    // when no answer could be proven within the limit (the reading is then for the report only).
    std::optional<EssenceData> select_and_read(core::StopEvent& stop_event,
                                               const settings::UserSetting& user_setting,
                                               const cv::Mat& page_frame, int x, int y, bool& unsure);
    // True once several cells in a row got no answer.
    [[nodiscard]] bool game_stopped_answering() const;
    // The pause before the first look after a click.
    [[nodiscard]] static double first_pause_seconds(const settings::UserSetting& user_setting);
    // Clicks the lock or the deprecate button once and watches it until it shows `want_on` on the
    // same essence, within the learnt limit; never clicks it a second time.
    ClickVerification click_button_verified(core::StopEvent& stop_event,
                                            const settings::UserSetting& user_setting, ActionType type,
                                            bool want_on);
    // After a cell without an answer: `unanswered` (with its ERROR line) once the game has stopped
    // answering, else `scanned`.
    CellOutcome stop_if_game_stopped_answering();
    // The ERROR line of a button click that could not be confirmed.
    void log_click_failure(const EssenceData& data, ActionType type, int row, int column) const;

    // With `fast_scan`, after a page drag: waits until the grid is at rest, at most the settle
    // time; without it, nothing (the drag's own pauses are all there is).
    void settle_grid_after_drag(core::StopEvent& stop_event, const settings::UserSetting& user_setting);

    // Counts one judged cell and reports it to the event sink, with the clicks made (or, in a
    // preview, not made) and their verification: the counts never include a cell not yet reported.
    void publish_essence(const EssenceData& data, const EvaluationResult& result,
                         const std::vector<core::EssenceClick>& clicks, int row, int column);
    // Counts, logs and reports a cell left alone; `reason` names what could not be trusted.
    void skip_cell(const EssenceData& data, const char* skip_reason, const std::string& reason, int row,
                   int column);

    // The undo's cell: only positions of the restore plan are clicked, and only the same essence
    // gets its states back.
    CellOutcome restore_cell(core::StopEvent& stop_event, const settings::UserSetting& user_setting,
                             const cv::Mat& page_frame, int row, int column, int x, int y);
    // Before an undo's target: reads the cell before it (where the report read it with certainty)
    // and the cell after it, once each per run, to tell whether the list moved since the report.
    // `stopped` on a stop.
    CellOutcome read_neighbours(core::StopEvent& stop_event, const settings::UserSetting& user_setting,
                                const cv::Mat& page_frame, GridPosition position);
    // Why the cells beside a target suggest that the list moved by a cell since the report (so the
    // essence there may be a look-alike moved in), or that they cannot tell; empty when nothing does.
    [[nodiscard]] std::string neighbour_mismatch(const cv::Mat& page_frame, GridPosition position) const;
    // An undo's cell left alone: reported as a skip with its reason.
    void hold_back_cell(const EssenceData& data, const char* skip_reason, const std::string& reason, int row,
                        int column);
    // After an undo's walk: the plan's positions it never reached, each reported as a skip.
    void report_unreached_targets();

    // "共扫描了 … 个基质。" and the per-weapon summary.
    void log_totals_and_summary() const;

    // The page the walk is on, counted from 1, as the essence events report it.
    int current_page_ = 1;
    ScanOptions options_;

    ScannerContext ctx_;
    std::shared_ptr<core::ImageSource> image_source_;
    std::shared_ptr<core::WindowActions> window_actions_;
    std::shared_ptr<settings::UserSettingManager> user_setting_manager_;
    std::shared_ptr<const layout::ResolutionProfile> profile_;

private:
    // The run's adaptive waits, made on first use in a run with `fast_scan`.
    AdaptiveCellWaits& adaptive_waits(const core::StopEvent& stop_event);
    // The run's waits for clicks' answers, made on first use.
    PanelSettleWaits& settle_waits(const core::StopEvent& stop_event);

    std::optional<AdaptiveCellWaits> adaptive_waits_; // made on first use in a run with fast_scan
    GamePace pace_;                                   // the game's answers in this run
    std::optional<PanelSettleWaits> settle_waits_;
    // The inside of the card of the essence judged last: a next panel with the same stats is its own
    // only when its card looks exactly alike.
    std::optional<cv::Mat> last_card_inside_;
    int unanswered_in_a_row_ = 0;
    std::string unanswered_why_;             // the check the last unanswered cell failed
    std::set<GridPosition> reached_targets_; // an undo's plan positions met so far
    // What an undo read at the cells it looked at, for the neighbour checks; absent where the read
    // could not be trusted.
    std::map<GridPosition, std::optional<EssenceData>> undo_reads_;
    int restored_count_ = 0;
    int held_back_count_ = 0;

    mutable std::mutex counts_mutex_; // guards the three counters below
    WeaponEssenceCounts weapon_essence_counts_;
    int total_essence_count_ = 0;
    int skipped_essence_count_ = 0;

    bool first_cell_of_run_ = true;
};

// True only when the frame clearly shows no card at the icon point: an empty slot is plain
// container, while a card always carries its essence picture. Anything unclear counts as a card.
[[nodiscard]] bool is_empty_slot(const cv::Mat& page_frame, int x, int y);

// The event of one visited cell as read, before any verdict; `row` and `column` are 0-based.
[[nodiscard]] core::EssenceEvent essence_event_of(const EssenceData& data, int page, int row, int column);
// Puts the verdict on an essence's event: quality, reason and the weapons it fits.
void add_verdict(core::EssenceEvent& event, const EvaluationResult& result);
// Records the clicks in order (as `actions` too) and the states the made ones leave (a click whose
// verification failed is taken to have left the state as it was).
void add_clicks(core::EssenceEvent& event, const std::vector<core::EssenceClick>& clicks);
// A verified button click as events and reports carry it; a click a stop cut short is unchecked.
[[nodiscard]] core::EssenceClick essence_click_of(const ClickVerification& verification);
// Sets the button state a confirmed click left.
void apply_click(EssenceData& state, ActionType type, bool on);

// Logs the per-weapon lines (rarity high to low, then ID; unknown IDs last), or the no-match line
// when essences were judged but none counted for a weapon.
void log_weapon_summary(const WeaponEssenceCounts& counts, int total,
                        const game_data::StaticGameData& static_game_data);

} // namespace gemsight::scanner
