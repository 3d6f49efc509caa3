// Frame assembly: cached background, visible cards clipped to the grid, scrollbar, panel, overlays.
#include "sim/render/screen_renderer.hpp"

#include "sim/render/delivery_page_painter.hpp"
#include "sim/render/essence_page_painter.hpp"

#include <cmath>

namespace gemsight::sim {
namespace {

constexpr std::size_t max_cached_backgrounds = 12;
constexpr std::size_t max_cached_cards = 512;

} // namespace

ScreenRenderer::ScreenRenderer(const std::filesystem::path& font) : text_(font) {}

ScreenRenderer::ScreenRenderer(const Skin& skin)
    : text_(skin.font.value_or(default_font_path), skin.font_index, skin.text_scale), look_(skin.look) {}

cv::Mat ScreenRenderer::render(const NorvaneGame& game, core::Size window_size, const FrameOverlay& overlay) {
    const GameLayout layout(window_size);
    const std::lock_guard lock(mutex_);
    cv::Mat frame = background(layout, game.screen(), game).clone();
    Canvas canvas(frame, layout.unit());
    switch (game.screen()) {
    case Screen::essence:
        paint_cards(frame, layout, game);
        paint_scrollbar(canvas, layout, game);
        if (overlay.stale_panel) {
            paint_detail_panel(canvas, layout, text_, look_, game.data(),
                               overlay.panel_essence ? &*overlay.panel_essence : nullptr);
        } else {
            paint_detail_panel(canvas, layout, text_, look_, game.data(), game.selected_essence());
        }
        if (overlay.toast_top) {
            paint_toast(canvas, layout, text_, look_, *overlay.toast_top);
        }
        paint_uid(canvas, text_, game.uid()); // drawn over everything, as the game's overlay is
        break;
    case Screen::delivery:
        paint_delivery_jobs(canvas, layout, text_, look_, game.delivery());
        paint_uid(canvas, text_, game.uid());
        break;
    case Screen::other:
        break;
    }
    return frame;
}

const cv::Mat& ScreenRenderer::background(const GameLayout& layout, Screen screen, const NorvaneGame& game) {
    (void)game;
    const auto key =
        std::make_tuple(layout.physical().width, layout.physical().height, static_cast<int>(screen));
    if (const auto found = backgrounds_.find(key); found != backgrounds_.end()) {
        return found->second;
    }
    if (backgrounds_.size() >= max_cached_backgrounds) {
        backgrounds_.clear();
    }
    cv::Mat image(layout.physical().height, layout.physical().width, CV_8UC3);
    Canvas canvas(image, layout.unit());
    switch (screen) {
    case Screen::essence:
        paint_essence_background(canvas, layout, text_, look_);
        break;
    case Screen::delivery:
        paint_delivery_background(canvas, layout, text_, look_);
        break;
    case Screen::other:
        paint_other_background(canvas, layout, text_, look_);
        break;
    }
    return backgrounds_.emplace(key, std::move(image)).first->second;
}

const cv::Mat& ScreenRenderer::card_face(const GameLayout& layout, const NorvaneGame& game, int index,
                                         bool selected) {
    if (card_cache_size_ != layout.physical() || card_faces_.size() >= max_cached_cards) {
        card_faces_.clear();
        card_cache_size_ = layout.physical();
    }
    const Essence& essence = game.inventory()[static_cast<std::size_t>(index)];
    const std::string key = essence.stats[0].value_or("-") + "|" + std::to_string(essence.rarity) +
                            (essence.locked ? "L" : "l") + (essence.deprecated ? "D" : "d") +
                            (selected ? "S" : "s");
    if (const auto found = card_faces_.find(key); found != card_faces_.end()) {
        return found->second;
    }
    const int side = static_cast<int>(std::lround(GameLayout::card_size * layout.unit()));
    cv::Mat face(side, side, CV_8UC3);
    Canvas canvas(face, layout.unit());
    paint_card(canvas, look_, game.data(), essence, selected);
    return card_faces_.emplace(key, std::move(face)).first->second;
}

void ScreenRenderer::paint_cards(cv::Mat& frame, const GameLayout& layout, const NorvaneGame& game) {
    const int columns = layout.columns();
    if (columns <= 0) {
        return;
    }
    Canvas canvas(frame, layout.unit());
    const cv::Rect viewport = canvas.rect(layout.grid_viewport()) & cv::Rect(0, 0, frame.cols, frame.rows);
    const double offset = game.scroll_offset(layout);
    const int count = static_cast<int>(game.inventory().size());
    for (int row = static_cast<int>(std::floor(offset / GameLayout::pitch_y)); row >= 0; ++row) {
        const double top = GameLayout::first_card_y + row * GameLayout::pitch_y - offset;
        if (canvas.py(top) >= viewport.y + viewport.height) {
            break;
        }
        for (int column = 0; column < columns; ++column) {
            const int index = row * columns + column;
            if (index >= count) {
                return; // slots after the last essence stay empty
            }
            const cv::Mat& face = card_face(layout, game, index, game.selected() == index);
            const UiRect card = layout.card_rect(column, top);
            const cv::Rect placed(canvas.px(card.x0), canvas.py(card.y0), face.cols, face.rows);
            const cv::Rect visible = placed & viewport;
            if (visible.empty()) {
                continue;
            }
            face(visible - placed.tl()).copyTo(frame(visible));
        }
    }
}

} // namespace gemsight::sim
