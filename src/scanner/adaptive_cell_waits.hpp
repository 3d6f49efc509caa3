// The scanner's waits when fast scanning is on: after a cell click, until the clicked card is
// selected and the detail panel shows a new essence; after a button click, until the button reads
// its new state. Each is capped by the fixed wait it replaces.
#pragma once

#include "core/interfaces.hpp"
#include "core/labels.hpp"
#include "layout/resolution_profile.hpp"
#include "scanner/scanner_context.hpp"
#include "scanner/screen_waiter.hpp"

#include <opencv2/core/mat.hpp>

namespace gemsight::scanner {

// What the waits of one run cost, for the benchmark and the debug summary.
struct AdaptiveWaitStatistics {
    int waits = 0;
    int capped = 0;
    int captures = 0; // region captures, including the references taken before clicks
    double waited_seconds = 0.0;
};

class AdaptiveCellWaits {
public:
    // Everything is borrowed for the length of one run.
    AdaptiveCellWaits(const ScannerContext& ctx, core::ImageSource& image_source,
                      core::WindowActions& window_actions, const layout::ResolutionProfile& profile,
                      const core::StopEvent& stop_event);

    // The part of the client area the recognition reads, cut to the client area.
    [[nodiscard]] core::Region panel_region() const { return panel_region_; }
    // The card around an icon point, cut to the client area; its look changes when it is selected.
    [[nodiscard]] core::Region card_region(int x, int y) const;

    // The panel as it stands, taken before a cell click to tell the next essence from it.
    [[nodiscard]] cv::Mat capture_panel();

    // After clicking the icon at (x, y): `page_frame` shows the page before any click on it, and
    // `panel_before` the panel just before this click. When settled, captures[1] is the panel.
    [[nodiscard]] ScreenWaitResult wait_for_cell(const cv::Mat& page_frame, int x, int y,
                                                 const cv::Mat& panel_before, double cap_seconds);
    // The three stat rows as they stand: what tells one essence from another, taken before a
    // button click.
    [[nodiscard]] cv::Mat capture_stats();
    // After clicking the lock or the deprecate button: until it reads `expected` while the stat rows
    // still show `stats_before`, on two agreeing captures. A panel that moved on to another essence
    // (an earlier click answered late) is not this button's answer.
    [[nodiscard]] ScreenWaitResult wait_for_lock_button(core::LockStatusLabel expected,
                                                        const cv::Mat& stats_before, double cap_seconds);
    [[nodiscard]] ScreenWaitResult wait_for_deprecate_button(core::AbandonStatusLabel expected,
                                                             const cv::Mat& stats_before, double cap_seconds);

    // After a page drag: until a strip of the grid (the first column of cards) is the same on two
    // consecutive captures, so the new page is read once the list has come to rest.
    [[nodiscard]] ScreenWaitResult wait_for_grid_at_rest(double cap_seconds);

    [[nodiscard]] const AdaptiveWaitStatistics& statistics() const { return statistics_; }

private:
    ScreenWaitResult record(ScreenWaitResult result);

    const ScannerContext& ctx_;
    core::ImageSource& image_source_;
    const layout::ResolutionProfile& profile_;
    ScreenWaiter waiter_;
    core::Size client_;
    core::Region panel_region_;
    core::Region stats_region_;
    int card_side_ = 0;
    AdaptiveWaitStatistics statistics_;
};

} // namespace gemsight::scanner
