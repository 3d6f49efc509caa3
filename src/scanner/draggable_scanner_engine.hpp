// The whole-inventory scanner: scans a page, drags the list up while watching the scrollbar, and
// repeats until the last page; rows already scanned before the last, shorter drag are skipped.
#pragma once

#include "scanner/scanner_engine.hpp"
#include "scanner/scrollbar_reading.hpp"
#include "scanner/walk_estimate.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace gemsight::scanner {

class DraggableScannerEngine final : public ScannerEngine {
public:
    using ScannerEngine::ScannerEngine;

    static constexpr int MAX_PAGES = 100;
    static constexpr int DRAG_STEP = 50; // logical pixels per drag step

protected:
    void execute_grid_scan(core::StopEvent& stop_event) override;

private:
    friend class DraggableScannerEngineTestPeer;

    CellOutcome scan_current_page(core::StopEvent& stop_event, const settings::UserSetting& user_setting,
                                  const std::vector<int>& icon_x_list, const std::vector<int>& icon_y_list,
                                  int start_row_index = 0);
    // Never raises: a failed capture counts as no scrollbar.
    bool check_scrollbar_at_bottom(core::Point check_pos);
    // (distance dragged in logical pixels, whether the next page is the last)
    std::pair<int, bool> progressive_drag(core::Point drag_start, core::Point drag_end,
                                          std::optional<core::Point> scrollbar_pos,
                                          core::StopEvent& stop_event, int step, double max_drag);
    static int calculate_skip_rows(int actual_drag, double max_drag, int total_rows);
    // One look at the list for the walk's estimate: the scrollbar and the cards of the page about to be
    // scanned. Absent when the look fails or shows no scrollbar; never raises.
    struct ListLook {
        ScrollbarReading scrollbar;
        int filled_cells = 0;
    };
    std::optional<ListLook> look_at_list();
};

// A number the way the log lines show a fractional value: shortest form, with ".0" when whole.
[[nodiscard]] std::string plain_decimal(double value);

} // namespace gemsight::scanner
