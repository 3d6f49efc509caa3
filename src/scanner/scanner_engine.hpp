// The grid scanner: walks the visible inventory page cell by cell, judges each essence, clicks the
// lock and deprecate buttons as the settings ask, and counts essences per weapon.
#pragma once

#include "core/event_sink.hpp"
#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "scanner/action_decision.hpp"
#include "scanner/adaptive_cell_waits.hpp"
#include "scanner/essence_data.hpp"
#include "scanner/scanner_context.hpp"
#include "settings/user_setting.hpp"
#include "settings/user_setting_manager.hpp"

#include <opencv2/core/mat.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace gemsight::scanner {

using WeaponEssenceCounts = std::map<std::string, int>;

class ScannerEngine : public core::AutomationEngine, public core::EventSource {
public:
    ScannerEngine(ScannerContext ctx, std::shared_ptr<core::ImageSource> image_source,
                  std::shared_ptr<core::WindowActions> window_actions,
                  std::shared_ptr<settings::UserSettingManager> user_setting_manager,
                  std::shared_ptr<const layout::ResolutionProfile> profile);

    void execute(core::StopEvent& stop_event) override;
    [[nodiscard]] std::string_view task_type() const override { return "essence"; }

    // A snapshot; safe to call from any thread while a run goes on.
    [[nodiscard]] WeaponEssenceCounts get_weapon_essence_counts() const;
    [[nodiscard]] int get_total_essence_count() const;
    // What the adaptive waits of the last run cost (all zero when fast scanning was off). Read it
    // after the run.
    [[nodiscard]] AdaptiveWaitStatistics adaptive_wait_statistics() const;

protected:
    enum class CellOutcome {
        scanned,         // judged, or skipped for an uncertain button state
        window_inactive, // the game left the foreground; nothing was clicked
        stopped,         // a stop was asked; nothing was clicked
        inventory_end,   // the cell holds no card: the essences ended before it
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

    // Clicks the icon and waits for the game: the fixed pause, or with `fast_scan` until the panel
    // shows the clicked essence. Returns the essence read, or nothing when a stop ended the wait.
    std::optional<EssenceData> click_cell_and_read(core::StopEvent& stop_event,
                                                   const settings::UserSetting& user_setting,
                                                   const cv::Mat& page_frame, int x, int y);
    // Clicks one button and waits for it; false when a stop ended the wait.
    bool click_button_and_wait(core::StopEvent& stop_event, const settings::UserSetting& user_setting,
                               const ScannerAction& action, EssenceData& state);

    // With `fast_scan`, after a page drag: waits until the grid is at rest, at most the settle
    // time; without it, nothing (the drag's own pauses are all there is).
    void settle_grid_after_drag(core::StopEvent& stop_event, const settings::UserSetting& user_setting);

    // Reports one judged cell to the event sink.
    void publish_essence(const EssenceData& data, const EvaluationResult& result,
                         const std::vector<ScannerAction>& actions, int row, int column) const;

    // "共扫描了 … 个基质。" and the per-weapon summary.
    void log_totals_and_summary() const;

    // The page the walk is on, counted from 1, as the essence events report it.
    int current_page_ = 1;

    ScannerContext ctx_;
    std::shared_ptr<core::ImageSource> image_source_;
    std::shared_ptr<core::WindowActions> window_actions_;
    std::shared_ptr<settings::UserSettingManager> user_setting_manager_;
    std::shared_ptr<const layout::ResolutionProfile> profile_;

private:
    std::optional<AdaptiveCellWaits> adaptive_waits_; // made on first use in a run with fast_scan
    AdaptiveWaitStatistics adaptive_statistics_;      // of the run that made adaptive_waits_

    mutable std::mutex counts_mutex_; // guards the two counters below
    WeaponEssenceCounts weapon_essence_counts_;
    int total_essence_count_ = 0;
};

// True only when the frame clearly shows no card at the icon point: an empty slot is plain
// container, while a card always carries its essence picture. Anything unclear counts as a card.
[[nodiscard]] bool is_empty_slot(const cv::Mat& page_frame, int x, int y);

// Logs the per-weapon lines (rarity high to low, then ID; unknown IDs last), or the no-match line
// when essences were judged but none counted for a weapon.
void log_weapon_summary(const WeaponEssenceCounts& counts, int total,
                        const game_data::StaticGameData& static_game_data);

} // namespace gemsight::scanner
