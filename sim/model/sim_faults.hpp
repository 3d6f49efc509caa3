// The hard cases a real game throws at a scanner, injected on purpose: clicks the game ignores, a
// detail panel that lags a frame behind, a panel change shown torn, notification banners over the
// panel. They draw from a random stream of their own, so the inventory is the same with and without
// them.
#pragma once

#include "sim/model/essence.hpp"
#include "sim/model/seeded_random.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace gemsight::sim {

struct SimFaults {
    double toast = 0.0;       // chance that a click the game takes raises a banner over the panel
    double drop_clicks = 0.0; // chance that the game ignores a click
    double late_panel = 0.0;  // chance that the panel shows its old content for one more frame
    std::uint64_t seed = 1;
    double torn_frames = 0.0; // chance that a click's panel change shows torn for a while (TornShape)

    [[nodiscard]] bool none() const {
        return toast <= 0.0 && drop_clicks <= 0.0 && late_panel <= 0.0 && torn_frames <= 0.0;
    }
};

// How a panel change shows torn before the clean new panel.
enum class TornShape {
    change_frame,          // the new rarity and buttons with the previous essence's stats and levels
    new_stats_old_buttons, // the new stats, levels and rarity with the previous lock and deprecate buttons
    half_panel,            // a torn capture: the panel's upper half new, its lower half old
};
[[nodiscard]] const char* to_string(TornShape shape);

struct TornDraw {
    TornShape shape = TornShape::change_frame;
    int frames = 1; // 60 Hz frames it lasts
};

// Throws std::invalid_argument naming `option` unless 0 <= probability <= 1.
void check_probability(const std::string& option, double probability);

// What one frame shows differently from the model.
struct FrameOverlay {
    bool stale_panel = false;             // the panel shows `panel_essence` instead of the selection
    std::optional<Essence> panel_essence; // the essence the stale panel shows; none for an empty panel
    std::optional<double> toast_top;      // top edge of a notification banner, in UI units

    [[nodiscard]] bool empty() const { return !stale_panel && !toast_top; }
    [[nodiscard]] std::string key() const; // equal keys draw the same overlay
};

// Decides the faults click by click and frame by frame. Not thread-safe: its host serialises calls.
class FaultInjector {
public:
    static constexpr double toast_height = 44.0;   // UI units
    static constexpr double toast_top_min = 60.0;  // reaches the rarity bar ...
    static constexpr double toast_top_max = 500.0; // ... and the last row of level pips
    static constexpr int toast_frames_max = 3;
    static constexpr int torn_frames_max = 4; // the change-frame shapes last 1 to 4 frames

    explicit FaultInjector(SimFaults faults = {});

    [[nodiscard]] const SimFaults& faults() const { return faults_; }
    // Whether the game ignores the click it is about to take.
    [[nodiscard]] bool drop_click();
    // A click was taken; `panel_before` is what the panel showed before it, `panel_changed` whether
    // the click changed what the panel shows.
    void click_taken(const std::optional<Essence>& panel_before, bool panel_changed);
    // After click_taken: whether the panel change shows torn, in which shape and for how long. Draws
    // nothing from the stream unless the torn-frames fault is on and the panel changed.
    [[nodiscard]] std::optional<TornDraw> draw_torn(bool panel_changed);
    // The overlay of the frame being drawn now; each drawn frame uses up one frame of every fault.
    [[nodiscard]] FrameOverlay next_frame();
    // The overlay the next frame will have, without using it up.
    [[nodiscard]] FrameOverlay peek() const;
    // A single frame on its own (an offline render): a banner with the toast probability.
    [[nodiscard]] FrameOverlay single_frame();

private:
    [[nodiscard]] double unit(); // the next draw of the fault stream, in [0, 1)
    [[nodiscard]] double toast_top();

    SimFaults faults_;
    SeededRandom random_;
    int stale_frames_ = 0;
    std::optional<Essence> stale_essence_;
    int toast_frames_ = 0;
    double toast_top_ = 0.0;
};

} // namespace gemsight::sim
