// Waits for the game to answer an action by watching small regions of its screen: polls them
// through the image source until every region shows what the caller waits for and two consecutive
// captures agree, never longer than a cap, and gives up at once when a stop is asked.
#pragma once

#include "core/interfaces.hpp"
#include "core/point.hpp"
#include "core/same_pixels.hpp"
#include "core/stop_event.hpp"

#include <opencv2/core/mat.hpp>

#include <functional>
#include <string>
#include <vector>

namespace gemsight::scanner {

// One region to watch and what it must show: `ready` gets the region's capture.
struct ScreenWatch {
    core::Region region;
    std::function<bool(const cv::Mat& capture)> ready;
};

enum class ScreenWaitOutcome {
    settled, // every watch ready on two consecutive, identical captures
    capped,  // the cap passed first; nothing was captured at the cap itself
    stopped, // the stop event was set
};

struct ScreenWaitResult {
    ScreenWaitOutcome outcome = ScreenWaitOutcome::capped;
    // When settled, the agreed pixels of each watch, in the order given; otherwise empty.
    std::vector<cv::Mat> captures;
    int capture_count = 0;       // region captures taken, all watches together
    double waited_seconds = 0.0; // from the start of the wait to its end, on the actions' clock
};

// A capture equal to `reference` pixel for pixel (same size and type).
using core::same_pixels;

class ScreenWaiter {
public:
    // Just over one frame at 60 Hz: a half-drawn frame lasts one frame, so two captures this far
    // apart never both catch it, and agreeing captures show a finished screen.
    static constexpr double DEFAULT_POLL_INTERVAL_SECONDS = 0.017;

    // All three are borrowed and must outlive the waiter. Throws std::invalid_argument for a poll
    // interval that is not positive.
    ScreenWaiter(core::ImageSource& image_source, core::WindowActions& window_actions,
                 const core::StopEvent& stop_event,
                 double poll_interval_seconds = DEFAULT_POLL_INTERVAL_SECONDS);

    // Sleeps one poll interval between rounds of captures, so it never spins. The cap bounds the
    // sleeps and the captures together: a capped wait has waited exactly `cap_seconds` when the
    // captures cost nothing, and never much more. `what` names the wait in the DEBUG line a cap logs.
    [[nodiscard]] ScreenWaitResult wait_for(const std::vector<ScreenWatch>& watches, double cap_seconds,
                                            const std::string& what);

    [[nodiscard]] double poll_interval_seconds() const { return poll_interval_seconds_; }

private:
    core::ImageSource& image_source_;
    core::WindowActions& window_actions_;
    const core::StopEvent& stop_event_;
    double poll_interval_seconds_;
};

} // namespace gemsight::scanner
