// The offline face of the game: one frame for a game state and a window size, with its truth.
#pragma once

#include "sim/model/norvane_game.hpp"
#include "sim/render/degradation.hpp"
#include "sim/render/screen_renderer.hpp"

#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

namespace gemsight::sim {

struct OfflineFrame {
    cv::Mat image;                // 8-bit BGR, window_size pixels
    nlohmann::ordered_json truth; // what the frame shows (model/truth.hpp)
};

// A frame with a notification banner says so in its truth ("toast": {"top": y}, UI units).
[[nodiscard]] OfflineFrame render_offline(ScreenRenderer& renderer, const NorvaneGame& game,
                                          core::Size window_size, const Degradation& degradation = {},
                                          const FrameOverlay& overlay = {});
// As above with a renderer shared by the whole process (built on first use).
[[nodiscard]] OfflineFrame render_offline(const NorvaneGame& game, core::Size window_size,
                                          const Degradation& degradation = {},
                                          const FrameOverlay& overlay = {});

} // namespace gemsight::sim
