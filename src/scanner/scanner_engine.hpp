// The grid scanner: walks the visible inventory page cell by cell, judges each essence, clicks the
// lock and deprecate buttons as the settings ask, and counts essences per weapon.
#pragma once

#include "core/event_sink.hpp"
#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "scanner/action_decision.hpp"
#include "scanner/action_verifier.hpp"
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
    // Essences left alone because a reading or the cell click could not be trusted.
    [[nodiscard]] int get_skipped_essence_count() const;

protected:
    enum class CellOutcome {
        scanned,         // judged, or skipped for an uncertain button state
        window_inactive, // the game left the foreground; nothing was clicked
        stopped,         // a stop was asked; nothing was clicked
        inventory_end,   // the cell holds no card: the essences ended before it
        click_failed,    // a button click could not be confirmed: the scan must stop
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

    // The event fields every visited cell has: position, readings, verdict.
    [[nodiscard]] core::EssenceEvent essence_event(const EssenceData& data, const EvaluationResult& result,
                                                   int row, int column) const;
    // Reports one judged cell to the event sink, with the clicks made and how each was confirmed.
    void publish_essence(const EssenceData& data, const EvaluationResult& result,
                         const std::vector<ScannerAction>& actions,
                         const std::vector<ClickVerification>& clicks, int row, int column) const;
    // Counts, logs and reports a cell left alone; `reason` names what could not be trusted.
    void skip_cell(const EssenceData& data, const char* skip_reason, const std::string& reason, int row,
                   int column);
    // After a cell click whose panel may not be the cell's own essence: looks again, checks the
    // card, clicks once more if the click was lost. The panel to judge, or absent when still unsure.
    std::optional<EssenceData> confirm_selection(const EssenceData& first_look, const cv::Mat& page_frame,
                                                 int x, int y);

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
    mutable std::mutex counts_mutex_; // guards the three counters below
    WeaponEssenceCounts weapon_essence_counts_;
    int total_essence_count_ = 0;
    int skipped_essence_count_ = 0;

    // The panel as the last judged essence left it; absent at the start of a run and after a cell
    // that was not judged, when the next cell's panel cannot be told apart from it by comparison.
    std::optional<EssenceData> last_panel_;
    bool first_cell_of_run_ = true;
};

// True only when the frame clearly shows no card at the icon point: an empty slot is plain
// container, while a card always carries its essence picture. Anything unclear counts as a card.
[[nodiscard]] bool is_empty_slot(const cv::Mat& page_frame, int x, int y);

// Logs the per-weapon lines (rarity high to low, then ID; unknown IDs last), or the no-match line
// when essences were judged but none counted for a weapon.
void log_weapon_summary(const WeaponEssenceCounts& counts, int total,
                        const game_data::StaticGameData& static_game_data);

} // namespace gemsight::scanner
