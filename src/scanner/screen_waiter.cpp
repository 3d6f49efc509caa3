// Polling small screen regions until the game has answered, capped and stop-aware.
#include "scanner/screen_waiter.hpp"

#include "logging/logger.hpp"

#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace gemsight::scanner {
namespace {

// Sums of fractional sleeps land a hair beside the cap; closer than this counts as reached.
constexpr double CAP_EPSILON_SECONDS = 1e-9;

} // namespace

ScreenWaiter::ScreenWaiter(core::ImageSource& image_source, core::WindowActions& window_actions,
                           const core::StopEvent& stop_event, double poll_interval_seconds)
    : image_source_(image_source), window_actions_(window_actions), stop_event_(stop_event),
      poll_interval_seconds_(poll_interval_seconds) {
    if (!(poll_interval_seconds_ > 0.0) || !std::isfinite(poll_interval_seconds_)) {
        throw std::invalid_argument("ScreenWaiter needs a positive poll interval");
    }
}

ScreenWaitResult ScreenWaiter::wait_for(const std::vector<ScreenWatch>& watches, double cap_seconds,
                                        const std::string& what) {
    ScreenWaitResult result;
    const auto started = window_actions_.now();
    double slept = 0.0;
    // The sleeps alone when the clock does not move with them (a test double), the clock when the
    // captures take real time too.
    const auto elapsed = [&] {
        const double on_clock = std::chrono::duration<double>(window_actions_.now() - started).count();
        return std::max(slept, on_clock);
    };
    const auto finish = [&](ScreenWaitOutcome outcome) {
        result.outcome = outcome;
        result.waited_seconds = elapsed();
        if (outcome == ScreenWaitOutcome::capped) {
            logging::logger().debug(
                "[ScreenWaiter] {}: no settled screen within {:.3f} s, going on at the cap", what,
                cap_seconds);
        }
        return result;
    };

    std::vector<cv::Mat> previous;
    bool previous_ready = false;
    for (;;) {
        if (stop_event_.is_set()) {
            return finish(ScreenWaitOutcome::stopped);
        }
        const double remaining = cap_seconds - elapsed();
        if (remaining <= CAP_EPSILON_SECONDS) {
            return finish(ScreenWaitOutcome::capped);
        }
        const double step = std::min(poll_interval_seconds_, remaining);
        window_actions_.wait(step);
        slept += step;
        if (stop_event_.is_set()) {
            return finish(ScreenWaitOutcome::stopped);
        }
        if (cap_seconds - elapsed() <= CAP_EPSILON_SECONDS) {
            // The caller captures at the cap itself, exactly as after a fixed wait.
            return finish(ScreenWaitOutcome::capped);
        }

        std::vector<cv::Mat> current;
        current.reserve(watches.size());
        bool ready = true;
        for (const ScreenWatch& watch : watches) {
            current.push_back(image_source_.screenshot(watch.region));
            ++result.capture_count;
            ready = ready && watch.ready(current.back());
        }
        bool agree = previous_ready && ready && previous.size() == current.size();
        for (std::size_t i = 0; agree && i < current.size(); ++i) {
            agree = same_pixels(current[i], previous[i]);
        }
        if (agree) {
            result.captures = std::move(current);
            return finish(ScreenWaitOutcome::settled);
        }
        previous = std::move(current);
        previous_ready = ready;
    }
}

} // namespace gemsight::scanner
