// Drawing of the weapon-essence page, every element at its place in the game's layout.
#include "sim/render/essence_page_painter.hpp"

#include "sim/model/sim_faults.hpp"

#include <algorithm>
#include <array>

namespace gemsight::sim {
namespace {

const std::array<cv::Scalar, 6> gem_colours = {cv::Scalar{90, 200, 240},  cv::Scalar{230, 170, 80},
                                               cv::Scalar{120, 210, 120}, cv::Scalar{200, 120, 220},
                                               cv::Scalar{90, 120, 235},  cv::Scalar{210, 210, 140}};

cv::Scalar gem_colour(const SimGameData& data, const Essence& essence) {
    const auto& stats = data.stats();
    for (std::size_t i = 0; i < stats.size(); ++i) {
        if (essence.stats[0] && stats[i].id == *essence.stats[0]) {
            return gem_colours[i % gem_colours.size()];
        }
    }
    return {150, 150, 150};
}

void text_at(Canvas& canvas, TextPainter& text, const std::string& s, double height, double left,
             double centre_y, const cv::Scalar& colour) {
    text.draw(canvas.image(), s, canvas.length(height), canvas.px(left), canvas.py(centre_y), colour);
}

void tab(Canvas& canvas, TextPainter& text, const Look& look, const UiRect& box, const std::string& label,
         bool active) {
    canvas.fill(box, active ? palette::tab_active : palette::tab_idle);
    // The active tab's label is set in bold: drawn twice, a unit apart.
    const int passes = active ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        text.draw_centred(canvas.image(), label, canvas.length(22), canvas.px((box.x0 + box.x1) / 2 + pass),
                          canvas.py((box.y0 + box.y1) / 2),
                          active ? palette::text_dark : look.colours.text_dim);
    }
}

} // namespace

void paint_top_bar(Canvas& canvas, const GameLayout& layout, TextPainter& text, const Look& look,
                   const std::string& title) {
    canvas.fill({0, 0, layout.width(), 60}, palette::top_bar);
    text_at(canvas, text, title, 26, 40, 30, look.colours.text);
    // Currency balances, kept at the right edge.
    const double coin_x = layout.anchor_right(1372);
    canvas.disc(coin_x, 45, 13, {40, 190, 230});
    canvas.ring(coin_x, 45, 8, 2, {20, 120, 160});
    text_at(canvas, text, "1,284,560", 22, coin_x + 22, 45, look.colours.text);
    const double gem_x = layout.anchor_right(1612);
    draw_gem(canvas, gem_x, 45, 13, {230, 120, 200});
    text_at(canvas, text, "3,280", 22, gem_x + 22, 45, look.colours.text);
    const double stamina_x = layout.anchor_right(1742);
    canvas.disc(stamina_x, 45, 11, {90, 220, 140});
    text_at(canvas, text, "180", 20, stamina_x + 18, 45, look.colours.text);
}

void paint_uid(Canvas& canvas, TextPainter& text, const std::string& uid) {
    const UiRect label = GameLayout::uid_label();
    canvas.fill(label, {20, 18, 16});
    text_at(canvas, text, uid, 20, label.x0 + 4, (label.y0 + label.y1) / 2, {190, 190, 190});
}

void paint_essence_background(Canvas& canvas, const GameLayout& layout, TextPainter& text, const Look& look) {
    canvas.fill({0, 0, layout.width(), layout.height()}, look.colours.background);
    paint_top_bar(canvas, layout, text, look, "仓库");
    tab(canvas, text, look, GameLayout::essence_tab(), "武器基质", true);
    tab(canvas, text, look, {152, 70, 230, 102}, "武器", false);
    tab(canvas, text, look, {242, 70, 320, 102}, "材料", false);
    tab(canvas, text, look, {332, 70, 430, 102}, "消耗品", false);
    const UiRect viewport = layout.grid_viewport();
    canvas.fill(viewport, palette::container);
    canvas.fill(layout.panel(), look.colours.panel);
    const UiRect panel = layout.panel();
    canvas.frame({panel.x0, panel.y0 - 16, panel.x1, panel.y1}, 1.5, {70, 64, 58});
    text_at(canvas, text, "属性", 18, panel.x0 + 34, 336, look.colours.text_dim);
}

void paint_card(Canvas& canvas, const Look& look, const SimGameData& data, const Essence& essence,
                bool selected) {
    constexpr double size = GameLayout::card_size;
    canvas.fill({0, 0, size, size}, look.colours.card);
    canvas.frame({0, 0, size, size}, 1.5, palette::card_border);
    draw_gem(canvas, size / 2, 64, 36, gem_colour(data, essence));
    canvas.fill({0, size - 12, size, size}, rarity_colour(essence.rarity));
    if (essence.locked) {
        const UiRect box{size - 34, 6, size - 8, 32};
        if (look.icons.lock_closed.empty()) {
            draw_padlock(canvas, box, true, {235, 235, 235});
        } else {
            draw_picture(canvas, box, look.icons.lock_closed);
        }
    }
    if (essence.deprecated) {
        const UiRect box{8, 6, 34, 32};
        if (look.icons.bin.empty()) {
            draw_bin(canvas, box, look.colours.deprecate_on, look.colours.card);
        } else {
            draw_picture(canvas, box, look.icons.bin);
        }
    }
    if (selected) {
        canvas.frame({0, 0, size, size}, 4, palette::selection);
    }
}

void paint_scrollbar(Canvas& canvas, const GameLayout& layout, const NorvaneGame& game) {
    const UiRect track = layout.scrollbar_track();
    canvas.fill(track, palette::track);
    const int total = game.total_rows(layout);
    const double track_length = track.height();
    const double thumb_length =
        total <= layout.rows() ? track_length : std::max(40.0, track_length * layout.rows() / total);
    UiRect thumb{track.x0, track.y1 - thumb_length, track.x1, track.y1};
    if (!game.at_bottom(layout)) {
        // Away from the bottom the thumb keeps clear of the track's end stop.
        const double travel = std::max(0.0, track_length - layout.scrollbar_end_gap() - thumb_length);
        const double max_offset = game.max_scroll_rows(layout) * GameLayout::pitch_y;
        const double fraction = max_offset > 0 ? game.scroll_offset(layout) / max_offset : 0.0;
        thumb.y0 = track.y0 + travel * std::clamp(fraction, 0.0, 1.0);
        thumb.y1 = std::min(thumb.y0 + thumb_length, track.y1 - layout.scrollbar_end_gap());
    }
    canvas.fill(thumb, palette::thumb);
}

void paint_detail_panel(Canvas& canvas, const GameLayout& layout, TextPainter& text, const Look& look,
                        const SimGameData& data, const Essence* essence) {
    if (essence == nullptr) {
        return;
    }
    const UiRect panel = layout.panel();
    const cv::Scalar rarity = rarity_colour(essence->rarity);
    canvas.fill(layout.rarity_bar(), rarity);

    const SimStat* attribute = essence->stats[0] ? data.find_stat(*essence->stats[0]) : nullptr;
    text_at(canvas, text, (attribute != nullptr ? attribute->name : std::string("未知")) + "基质", 26,
            panel.x0 + 26, 114, look.colours.text);
    for (int star = 0; star < 5; ++star) {
        const double x = panel.x0 + 34 + 22 * star;
        canvas.polygon({{x, 138}, {x + 7, 146}, {x, 154}, {x - 7, 146}},
                       star < essence->rarity ? rarity : palette::pip_dark);
    }
    draw_gem(canvas, panel.x0 + 70, 222, 38, gem_colour(data, *essence));

    const UiRect deprecate = layout.deprecate_button();
    const cv::Scalar deprecate_fill =
        essence->deprecated ? look.colours.deprecate_on : look.colours.button_idle;
    canvas.fill(deprecate, deprecate_fill);
    if (look.icons.bin.empty()) {
        draw_bin(canvas, deprecate, essence->deprecated ? palette::text_dark : cv::Scalar{205, 205, 205},
                 deprecate_fill);
    } else {
        draw_picture(canvas, deprecate, look.icons.bin);
    }
    const UiRect lock = layout.lock_button();
    canvas.fill(lock, essence->locked ? look.colours.lock_on : look.colours.button_idle);
    const cv::Mat& lock_icon = essence->locked ? look.icons.lock_closed : look.icons.lock_open;
    if (lock_icon.empty()) {
        draw_padlock(canvas, lock, essence->locked,
                     essence->locked ? palette::text_dark : cv::Scalar{205, 205, 205});
    } else {
        draw_picture(canvas, lock, lock_icon);
    }

    for (int row = 0; row < 3; ++row) {
        const auto& stat_id = essence->stats[static_cast<std::size_t>(row)];
        if (!stat_id) {
            continue; // an empty row shows nothing at all
        }
        const SimStat* stat = data.find_stat(*stat_id);
        text_at(canvas, text, stat != nullptr ? stat->name : *stat_id, GameLayout::stat_name_height,
                layout.stat_name_left(), GameLayout::stat_name_centre_y(row), look.colours.text);
        const int level = essence->levels[static_cast<std::size_t>(row)].value_or(0);
        const int pips = row == 2 ? max_skill_level : max_level;
        for (int pip = 0; pip < pips; ++pip) {
            canvas.disc(layout.level_pip_x(pip), GameLayout::level_pip_y(row), GameLayout::level_pip_radius,
                        pip < level ? palette::pip_lit : palette::pip_dark);
        }
    }
}

void paint_toast(Canvas& canvas, const GameLayout& layout, TextPainter& text, const Look& look, double top) {
    const UiRect panel = layout.panel();
    const UiRect banner{panel.x0, top, panel.x1, top + FaultInjector::toast_height};
    canvas.fill(banner, {36, 32, 30});
    canvas.frame(banner, 2, {170, 200, 215});
    canvas.disc(banner.x0 + 30, (banner.y0 + banner.y1) / 2, 12, {60, 170, 90});
    text_at(canvas, text, "获得道具：调频模块 ×3", 22, banner.x0 + 52, (banner.y0 + banner.y1) / 2,
            look.colours.text);
}

} // namespace gemsight::sim
