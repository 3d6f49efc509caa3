// One running game as a window hosts it, whatever the window system: the game, its renderer and
// the client size that pointer input is interpreted at, behind one lock.
#pragma once

#include "core/point.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/model/sim_faults.hpp"
#include "sim/render/screen_renderer.hpp"

#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

#include <memory>
#include <mutex>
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
    // Empty for a client area with no size.
    [[nodiscard]] cv::Mat render(core::Size client_size);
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
        return std::forward<F>(f)(game_);
    }

private:
    mutable std::mutex mutex_;
    NorvaneGame game_;
    FaultInjector faults_;
    std::shared_ptr<ScreenRenderer> renderer_;
    core::Size client_size_;
};

} // namespace gemsight::sim
