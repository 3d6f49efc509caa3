// Brings the essence list back to its top, so a scan starts with the first essence: drags the list
// down until its scrollbar's thumb touches the track's top, then proves it with one more short drag
// that must leave the first row where it is.
#pragma once

#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "scanner/scanner_context.hpp"
#include "scanner/scrollbar_reading.hpp"

#include <opencv2/core/mat.hpp>

#include <memory>
#include <string_view>

namespace gemsight::scanner {

enum class ScrollToTopOutcome {
    already_at_top,  // nothing to do: nothing was dragged
    scrolled,        // dragged, and the list now provably shows its first row
    not_at_top,      // dragged, but the thumb did not reach the top or the first row still moved
    no_scrollbar,    // no thumb on the track: nothing was dragged
    wrong_screen,    // the game does not show the essence list: nothing was dragged
    window_inactive, // the game is not in front: nothing (more) was dragged
};

[[nodiscard]] std::string_view to_string(ScrollToTopOutcome outcome);

struct ScrollToTopResult {
    ScrollToTopOutcome outcome = ScrollToTopOutcome::no_scrollbar;
    int drags = 0; // drags made toward the top, the proving drag not counted
    ScrollbarReading before;
    ScrollbarReading after;
    // Whether the proving drag was made, and whether the first row moved under it.
    bool proved = false;
    bool first_row_moved = false;
};

class ListTopScroller {
public:
    static constexpr int MAX_DRAGS = 130; // more than the longest list a scan walks (100 pages)
    static constexpr int DRAG_STEP = 50;  // logical pixels per drag step, as a scan's page drag

    // The image source and actions in the profile's logical pixels, as an engine's.
    ListTopScroller(ScannerContext ctx, std::shared_ptr<core::ImageSource> image_source,
                    std::shared_ptr<core::WindowActions> window_actions,
                    std::shared_ptr<const layout::ResolutionProfile> profile);

    // Settles the window and checks the screen as a scan does (with its log lines), then drags.
    // Never clicks a button; window errors pass to the caller.
    [[nodiscard]] ScrollToTopResult scroll_to_top();

private:
    // One drag of the pointer downwards over the grid, ended early once the thumb touches the top.
    void drag_towards_top(int distance);
    // Reads until two looks a moment apart agree (a list still gliding has not settled).
    [[nodiscard]] ScrollbarReading settled_reading();
    [[nodiscard]] cv::Mat first_row();

    ScannerContext ctx_;
    std::shared_ptr<core::ImageSource> image_source_;
    std::shared_ptr<core::WindowActions> window_actions_;
    std::shared_ptr<const layout::ResolutionProfile> profile_;
};

} // namespace gemsight::scanner
