// The lock and deprecate buttons in both states, cut from the selected essence by clicking each button
// once and back once. Every click is watched until the screen shows its answer, settled, on the same
// essence; a click whose answer does not show is never repeated (a second click on a toggle while the
// first may still land undoes it), and the walk through the buttons ends there.
#pragma once

#include "core/interfaces.hpp"
#include "core/stop_event.hpp"
#include "layout/resolution_profile.hpp"
#include "scanner/scanner_context.hpp"

#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>
#include <vector>

namespace gemsight::calibration {

struct ButtonStateCut {
    std::string button; // "lock" or "deprecate"
    bool began_on = false;
    cv::Mat on;  // grey, template-sized
    cv::Mat off; // grey, template-sized
};

struct ButtonCalibration {
    std::vector<ButtonStateCut> cuts; // the buttons whose both states were cut
    // Clicks made, each verified on the screen.
    int clicks = 0;
    // Whether the essence ended exactly as it began (buttons, panel and card): absent when no button
    // was clicked.
    std::optional<bool> essence_as_it_began;
    // Why the step ended early, in the player's words; empty when both buttons were cut.
    std::string failure;
    bool stopped = false;
};

class ButtonCalibrator {
public:
    // How long a click's answer may take to show before the step gives up on it.
    static constexpr double ANSWER_LIMIT_SECONDS = 5.0;
    static constexpr double POLL_SECONDS = 0.017;
    // The button must stand still this long before its look counts: two frames at 60 Hz.
    static constexpr double STILL_SECONDS = 2.0 / 60.0;
    // Mean grey difference a toggled button shows at least, and a button back in its first state at most.
    static constexpr double CHANGED_MIN_DIFFERENCE = 6.0;
    static constexpr double SAME_MAX_DIFFERENCE = 1.5;

    // Everything is borrowed for one run.
    ButtonCalibrator(const scanner::ScannerContext& ctx, core::ImageSource& image_source,
                     core::WindowActions& window_actions, const layout::ResolutionProfile& profile,
                     const core::StopEvent& stop_event);

    [[nodiscard]] ButtonCalibration run();

private:
    struct Button {
        const char* name;
        core::Region region;
        core::Point position;
        bool lock;
    };
    struct Watch {
        std::optional<cv::Mat> settled; // the button's look once it settled as wanted
        bool stopped = false;
    };

    // The selected card's lock and deprecate marks, read off one capture of the page.
    struct SelectedCard {
        core::Region region;
        std::optional<bool> locked;
        std::optional<bool> deprecated;
    };
    [[nodiscard]] std::optional<SelectedCard> find_selected_card();
    [[nodiscard]] std::optional<bool> card_mark(const core::Region& card, bool lock);

    // Clicks the button once and watches it until it differs from `from` (or, with `back`, until it
    // equals `from`) and stands still, while the stats stay those of `stats_before`.
    [[nodiscard]] Watch click_and_watch(const Button& button, const cv::Mat& from, bool back,
                                        const cv::Mat& stats_before);
    [[nodiscard]] cv::Mat capture_grey(const core::Region& region);
    [[nodiscard]] cv::Mat capture_stats();

    const scanner::ScannerContext& ctx_;
    core::ImageSource& image_source_;
    core::WindowActions& window_actions_;
    const layout::ResolutionProfile& profile_;
    const core::StopEvent& stop_event_;
};

} // namespace gemsight::calibration
