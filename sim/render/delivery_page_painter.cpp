// Drawing of the delivery-job list: tabs, job rows with their rewards, the refresh button.
#include "sim/render/delivery_page_painter.hpp"

#include "sim/render/essence_page_painter.hpp"

namespace gemsight::sim {
namespace {

void centred_text(Canvas& canvas, TextPainter& text, const std::string& s, double height, const UiRect& box,
                  const cv::Scalar& colour) {
    text.draw_centred(canvas.image(), s, canvas.length(height), canvas.px((box.x0 + box.x1) / 2),
                      canvas.py((box.y0 + box.y1) / 2), colour);
}

} // namespace

void paint_delivery_background(Canvas& canvas, const GameLayout& layout, TextPainter& text,
                               const Look& look) {
    canvas.fill({0, 0, layout.width(), layout.height()}, look.colours.background);
    paint_top_bar(canvas, layout, text, look, "地区建设");
    const UiRect storage{60, 103, 330, 173};
    canvas.fill(storage, palette::tab_idle);
    centred_text(canvas, text, "仓储节点", 26, storage, look.colours.text_dim);
    const UiRect active = GameLayout::delivery_active_tab();
    canvas.fill(active, palette::tab_active);
    canvas.fill({active.x0, active.y1 - 6, active.x1, active.y1}, {40, 180, 250});
    centred_text(canvas, text, "运送委托列表", 30, active, palette::text_dark);
    const UiRect history{712, 103, 960, 173};
    canvas.fill(history, palette::tab_idle);
    centred_text(canvas, text, "运送记录", 26, history, look.colours.text_dim);

    text.draw(canvas.image(), "报酬", canvas.length(18), canvas.px(layout.anchor_right(1262)), canvas.py(236),
              look.colours.text_dim);
    for (int job = 0; job < GameLayout::job_count; ++job) {
        const UiRect row = layout.job_row(job);
        canvas.fill(row, {46, 41, 38});
        canvas.frame(row, 1.5, {78, 70, 64});
        const UiRect take{layout.anchor_right(1480), row.y0 + 35, layout.anchor_right(1600), row.y1 - 35};
        canvas.fill(take, {70, 120, 60});
        centred_text(canvas, text, "接取", 20, take, look.colours.text);
    }
    const UiRect refresh = layout.refresh_button();
    canvas.fill(refresh, {60, 150, 220});
    centred_text(canvas, text, "刷新", 22, refresh, palette::text_dark);
}

void paint_delivery_jobs(Canvas& canvas, const GameLayout& layout, TextPainter& text, const Look& look,
                         const DeliveryBoard& board) {
    const auto& jobs = board.jobs();
    for (int job = 0; job < GameLayout::job_count && job < static_cast<int>(jobs.size()); ++job) {
        const UiRect row = layout.job_row(job);
        const auto& entry = jobs[static_cast<std::size_t>(job)];
        text.draw(canvas.image(), entry.name, canvas.length(24), canvas.px(row.x0 + 30),
                  canvas.py(row.y0 + 38), look.colours.text);
        text.draw(canvas.image(), "目的地 · 第" + std::to_string(job + 1) + "仓储节点", canvas.length(18),
                  canvas.px(row.x0 + 30), canvas.py(row.y0 + 76), look.colours.text_dim);
        for (std::size_t slot = 0; slot < entry.rewards.size() && slot < 2; ++slot) {
            paint_reward(canvas, text, layout.reward_slot(job, static_cast<int>(slot)), entry.rewards[slot]);
        }
    }
}

void paint_reward(Canvas& canvas, TextPainter& text, const UiRect& box, Reward reward) {
    canvas.fill(box, {64, 58, 54});
    const double cx = (box.x0 + box.x1) / 2;
    const double cy = (box.y0 + box.y1) / 2;
    switch (reward) {
    case Reward::dispatch_ticket: {
        const UiRect ticket{box.x0 + 6, box.y0 + 16, box.x1 - 6, box.y1 - 16};
        canvas.fill(ticket, {90, 205, 245});
        canvas.disc(ticket.x0, cy, 6, {64, 58, 54});
        canvas.disc(ticket.x1, cy, 6, {64, 58, 54});
        canvas.line({ticket.x0 + 15, ticket.y0 + 3}, {ticket.x0 + 15, ticket.y1 - 3}, 1.5, {40, 110, 150});
        text.draw_centred(canvas.image(), "券", canvas.length(20), canvas.px(cx + 7), canvas.py(cy),
                          {30, 60, 110});
        break;
    }
    case Reward::coin:
        canvas.disc(cx, cy, 20, {40, 190, 230});
        canvas.ring(cx, cy, 13, 3, {20, 120, 160});
        break;
    case Reward::ore:
        canvas.polygon({{cx, cy - 22}, {cx + 18, cy}, {cx, cy + 22}, {cx - 18, cy}}, {220, 160, 90});
        break;
    case Reward::crate:
        canvas.fill({cx - 19, cy - 17, cx + 19, cy + 17}, {40, 90, 150});
        canvas.line({cx - 19, cy - 17}, {cx + 19, cy + 17}, 3, {25, 55, 95});
        canvas.line({cx + 19, cy - 17}, {cx - 19, cy + 17}, 3, {25, 55, 95});
        break;
    case Reward::battery:
        canvas.fill({cx - 11, cy - 18, cx + 11, cy + 22}, {90, 200, 90});
        canvas.fill({cx - 5, cy - 24, cx + 5, cy - 18}, {90, 200, 90});
        break;
    }
}

void paint_other_background(Canvas& canvas, const GameLayout& layout, TextPainter& text, const Look& look) {
    canvas.fill({0, 0, layout.width(), layout.height()}, look.colours.background);
    paint_top_bar(canvas, layout, text, look, "角色");
    text.draw(canvas.image(), "角色总览", canvas.length(34), canvas.px(60), canvas.py(150),
              look.colours.text);
    const UiRect portrait{layout.width() / 2 - 260, 220, layout.width() / 2 + 260, layout.height() - 140};
    canvas.fill(portrait, {58, 50, 46});
    draw_gem(canvas, layout.width() / 2, layout.height() / 2, 120, {120, 100, 90});
}

} // namespace gemsight::sim
