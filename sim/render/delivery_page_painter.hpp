// The delivery-job list screen and the other, unrelated screen.
#pragma once

#include "sim/model/norvane_game.hpp"
#include "sim/render/shapes.hpp"
#include "sim/render/skin.hpp"
#include "sim/render/text_painter.hpp"

namespace gemsight::sim {

void paint_delivery_background(Canvas& canvas, const GameLayout& layout, TextPainter& text, const Look& look);
void paint_delivery_jobs(Canvas& canvas, const GameLayout& layout, TextPainter& text, const Look& look,
                         const DeliveryBoard& board);
// A reward icon filling `box`.
void paint_reward(Canvas& canvas, TextPainter& text, const UiRect& box, Reward reward);
// A screen of the game that is neither the essence page nor the delivery list.
void paint_other_background(Canvas& canvas, const GameLayout& layout, TextPainter& text, const Look& look);

} // namespace gemsight::sim
