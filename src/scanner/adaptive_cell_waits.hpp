// The geometry the scanner's waits watch (the detail panel, a card around its icon point) and, when
// fast scanning is on, the wait for the grid to come to rest after a page drag, capped by the fixed
// pause it replaces.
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

    // The panel as it stands.
    [[nodiscard]] cv::Mat capture_panel();

    // After a page drag: until a strip of the grid (the first column of cards) is the same on two
    // consecutive captures, so the new page is read once the list has come to rest.
    [[nodiscard]] ScreenWaitResult wait_for_grid_at_rest(double cap_seconds);

    [[nodiscard]] const AdaptiveWaitStatistics& statistics() const { return statistics_; }

private:
    ScreenWaitResult record(ScreenWaitResult result);

    core::ImageSource& image_source_;
    const layout::ResolutionProfile& profile_;
    ScreenWaiter waiter_;
    core::Size client_;
    core::Region panel_region_;
    int card_side_ = 0;
    AdaptiveWaitStatistics statistics_;
};

} // namespace gemsight::scanner
