// Fault decisions from a stream of their own: a different mix of the seed than the inventory's.
#include "sim/model/sim_faults.hpp"

#include "sim/model/seeded_random.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gemsight::sim {
namespace {

// Mixed into the seed so the fault stream never replays the inventory's draws.
constexpr std::uint64_t fault_stream_salt = 0xA5F0C3E1D2B49786ULL;

} // namespace

void check_probability(const std::string& option, double probability) {
    if (!std::isfinite(probability) || probability < 0.0 || probability > 1.0) {
        throw std::invalid_argument(option + " expects a probability between 0 and 1, got " +
                                    fmt::format("{}", probability));
    }
}

const char* to_string(TornShape shape) {
    switch (shape) {
    case TornShape::change_frame:
        return "change_frame";
    case TornShape::new_stats_old_buttons:
        return "new_stats_old_buttons";
    case TornShape::half_panel:
        return "half_panel";
    }
    return "unknown";
}

std::string FrameOverlay::key() const {
    if (empty()) {
        return {};
    }
    std::string text = stale_panel ? "stale:" : "";
    if (stale_panel && panel_essence) {
        for (const auto& stat : panel_essence->stats) {
            text += stat.value_or("-") + ",";
        }
        for (const auto& level : panel_essence->levels) {
            text += std::to_string(level.value_or(0)) + ",";
        }
        text +=
            fmt::format("{}{}{}", panel_essence->rarity, panel_essence->locked, panel_essence->deprecated);
    }
    if (toast_top) {
        text += fmt::format("|toast:{:.3f}", *toast_top);
    }
    return text;
}

FaultInjector::FaultInjector(SimFaults faults) : faults_(faults), random_(faults.seed ^ fault_stream_salt) {
    check_probability("toast", faults_.toast);
    check_probability("drop-clicks", faults_.drop_clicks);
    check_probability("late-panel", faults_.late_panel);
    check_probability("torn-frames", faults_.torn_frames);
}

double FaultInjector::unit() {
    return random_.unit();
}

double FaultInjector::toast_top() {
    return toast_top_min + unit() * (toast_top_max - toast_top_min);
}

bool FaultInjector::drop_click() {
    return faults_.drop_clicks > 0.0 && unit() < faults_.drop_clicks;
}

void FaultInjector::click_taken(const std::optional<Essence>& panel_before, bool panel_changed) {
    if (panel_changed && faults_.late_panel > 0.0 && unit() < faults_.late_panel) {
        stale_frames_ = 1;
        stale_essence_ = panel_before;
    }
    if (faults_.toast > 0.0 && unit() < faults_.toast) {
        toast_frames_ = 1 + static_cast<int>(unit() * toast_frames_max);
        toast_top_ = toast_top();
    }
}

std::optional<TornDraw> FaultInjector::draw_torn(bool panel_changed) {
    if (!panel_changed || faults_.torn_frames <= 0.0 || unit() >= faults_.torn_frames) {
        return std::nullopt;
    }
    TornDraw draw;
    draw.shape = static_cast<TornShape>(std::min(2, static_cast<int>(unit() * 3)));
    // A torn capture is one frame by nature; a change frame lingers as long as the game takes.
    const int frames = 1 + std::min(torn_frames_max - 1, static_cast<int>(unit() * torn_frames_max));
    draw.frames = draw.shape == TornShape::half_panel ? 1 : frames;
    return draw;
}

FrameOverlay FaultInjector::peek() const {
    FrameOverlay overlay;
    if (stale_frames_ > 0) {
        overlay.stale_panel = true;
        overlay.panel_essence = stale_essence_;
    }
    if (toast_frames_ > 0) {
        overlay.toast_top = toast_top_;
    }
    return overlay;
}

FrameOverlay FaultInjector::next_frame() {
    FrameOverlay overlay = peek();
    if (stale_frames_ > 0) {
        --stale_frames_;
    }
    if (toast_frames_ > 0) {
        --toast_frames_;
    }
    return overlay;
}

FrameOverlay FaultInjector::single_frame() {
    FrameOverlay overlay;
    if (faults_.toast > 0.0 && unit() < faults_.toast) {
        overlay.toast_top = toast_top();
    }
    return overlay;
}

} // namespace gemsight::sim
