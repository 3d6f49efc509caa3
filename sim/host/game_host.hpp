// One running game as a window hosts it, whatever the window system: the game, its renderer and
// the client size that pointer input is interpreted at, behind one lock.
#pragma once

#include "core/point.hpp"
#include "sim/host/display_lag.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/model/sim_faults.hpp"
#include "sim/render/screen_renderer.hpp"

#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace gemsight::sim {

enum class PointerAction { move, press, release, click };

// Thread-safe: the fake desktop calls it from any thread; the X11 window from its event loop.
class GameHost {
public:
    // `faults` are the hard cases the game plays: ignored clicks, a lagging panel, banners.
    GameHost(NorvaneGame game, std::shared_ptr<ScreenRenderer> renderer, core::Size client_size,
             SimFaults faults = {});

    // The client area at `client_size`, which also becomes the size input is interpreted at.
    // Empty for a client area with no size. Frames are cached until the screen changes: the result
    // may be shared with later calls, so callers only read it.
    [[nodiscard]] cv::Mat render(core::Size client_size);
    // From now on a click's effect shows only after a delay drawn from `latency`, measured on `now`
    // (the virtual clock in-process, real time in a window); without it the game answers at once.
    // The host's clock becomes `now` too.
    void set_latency(Latency latency, std::function<std::chrono::steady_clock::time_point()> now);
    // The clock that times a torn panel (the torn-frames fault); real time unless set.
    void set_clock(std::function<std::chrono::steady_clock::time_point()> now);
    // The torn shape the screen shows now, if a torn panel change is on screen.
    [[nodiscard]] std::optional<TornShape> torn_now() const;
    // Clicks received so far (a press and release in place counts as one), dropped ones included.
    [[nodiscard]] std::uint64_t clicks_received() const;
    // When the screen next changes by itself (a delayed answer arriving or finishing its drawing).
    [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> next_display_change() const;
    // Frames rendered so far (cache hits are not counted).
    [[nodiscard]] std::uint64_t render_count() const;
    // Pointer input at a physical client position, played the way the game takes it.
    void on_pointer(PointerAction action, core::Point client);

    void set_client_size(core::Size client_size);
    [[nodiscard]] core::Size client_size() const;

    // The whole model as the offline renderer's truth, at the current client size.
    [[nodiscard]] nlohmann::ordered_json truth() const;
    // Everything that decides what the screen shows, including a drag in progress: two equal keys
    // render the same frame.
    [[nodiscard]] std::string view_key() const;

    // Runs `f` on the game under the host's lock and returns its result.
    template <typename F> auto with_game(F&& f) {
        const std::lock_guard lock(mutex_);
        ++revision_; // `f` may change the game
        return std::forward<F>(f)(game_);
    }

private:
    using Clock = std::chrono::steady_clock;
    // A panel change shown torn from `start` (when the change reaches the screen) until `end`.
    struct TornPanel {
        std::uint64_t id = 0;
        TornShape shape = TornShape::change_frame;
        Clock::time_point start;
        Clock::time_point end;
        std::optional<Essence> before; // the panel before the change
    };
    [[nodiscard]] Clock::time_point now() const;
    [[nodiscard]] const TornPanel* active_torn(Clock::time_point now) const;
    void note_panel_change(const std::optional<TornDraw>& torn, std::optional<Clock::time_point> due,
                           const std::optional<Essence>& panel_before);
    [[nodiscard]] cv::Mat render_torn(const TornPanel& torn, const NorvaneGame& shown, core::Size client_size,
                                      const FrameOverlay& overlay);

    mutable std::mutex mutex_;
    NorvaneGame game_;
    FaultInjector faults_;
    std::shared_ptr<ScreenRenderer> renderer_;
    core::Size client_size_;
    std::optional<DisplayLag> lag_;
    // Counts everything that may have changed the screen at once; a click whose answer is delayed
    // changes it only through the lag's progress.
    std::uint64_t revision_ = 0;
    struct FrameKey {
        core::Size size;
        std::uint64_t revision = 0;
        DisplayLag::Progress progress;
        std::string overlay;    // the injected faults' overlay of the frame (FrameOverlay::key)
        std::uint64_t torn = 0; // the torn panel change on screen, 0 for none
        friend bool operator==(const FrameKey&, const FrameKey&) = default;
    };
    std::function<Clock::time_point()> now_;
    std::deque<TornPanel> torn_;                     // in start order
    std::optional<Clock::time_point> torn_drawn_at_; // the time the last frame drawn shows, for torn_
    std::uint64_t next_torn_id_ = 1;
    std::uint64_t clicks_ = 0;
    std::optional<FrameKey> cached_key_;
    cv::Mat cached_frame_;
    std::uint64_t render_count_ = 0;
};

} // namespace gemsight::sim
