// Renders the game's screen at a window's physical size, as the game itself would draw it.
#pragma once

#include "core/point.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/model/sim_faults.hpp"
#include "sim/render/skin.hpp"
#include "sim/render/text_painter.hpp"

#include <opencv2/core/mat.hpp>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace gemsight::sim {

// Static layers (per size and screen), card faces and text are cached, so a frame is mostly copies.
// Safe to share between threads: one render runs at a time.
class ScreenRenderer {
public:
    explicit ScreenRenderer(const std::filesystem::path& font = default_font_path);
    // The game drawn with a skin's font, text size, colours and icons, at the same places.
    explicit ScreenRenderer(const Skin& skin);

    // An 8-bit BGR image of `window_size` pixels. Throws std::invalid_argument for a size that is not
    // positive. `overlay` draws what a fault changes in this frame (a lagging panel, a banner).
    [[nodiscard]] cv::Mat render(const NorvaneGame& game, core::Size window_size,
                                 const FrameOverlay& overlay = {});

private:
    const cv::Mat& background(const GameLayout& layout, Screen screen, const NorvaneGame& game);
    const cv::Mat& card_face(const GameLayout& layout, const NorvaneGame& game, int index, bool selected);
    void paint_cards(cv::Mat& frame, const GameLayout& layout, const NorvaneGame& game);

    std::mutex mutex_;
    TextPainter text_;
    Look look_;
    std::map<std::tuple<int, int, int>, cv::Mat> backgrounds_;
    core::Size card_cache_size_;
    std::map<std::string, cv::Mat> card_faces_;
};

} // namespace gemsight::sim
