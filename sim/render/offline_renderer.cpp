// Offline rendering: frame plus truth, optionally degraded.
#include "sim/render/offline_renderer.hpp"

#include "sim/model/truth.hpp"

namespace gemsight::sim {

OfflineFrame render_offline(ScreenRenderer& renderer, const NorvaneGame& game, core::Size window_size,
                            const Degradation& degradation, const FrameOverlay& overlay) {
    OfflineFrame frame{renderer.render(game, window_size, overlay), game_truth(game, window_size)};
    if (overlay.toast_top) {
        frame.truth["toast"] = {{"top", *overlay.toast_top}};
    }
    degrade(frame.image, degradation); // also refuses bad settings when nothing is to be done
    return frame;
}

OfflineFrame render_offline(const NorvaneGame& game, core::Size window_size, const Degradation& degradation,
                            const FrameOverlay& overlay) {
    static ScreenRenderer renderer; // fonts and layers are worth keeping between frames
    return render_offline(renderer, game, window_size, degradation, overlay);
}

} // namespace gemsight::sim
