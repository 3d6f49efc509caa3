// The weapon-essence page: chrome, cards, scrollbar and the detail panel of the selected essence.
#pragma once

#include "sim/model/norvane_game.hpp"
#include "sim/render/shapes.hpp"
#include "sim/render/skin.hpp"
#include "sim/render/text_painter.hpp"

namespace gemsight::sim {

// What never changes while the page is open: bars, tabs, the grid container and the panel frame.
void paint_essence_background(Canvas& canvas, const GameLayout& layout, TextPainter& text, const Look& look);
// One card, on a canvas whose origin is the card's top-left corner.
void paint_card(Canvas& canvas, const Look& look, const SimGameData& data, const Essence& essence,
                bool selected);
void paint_scrollbar(Canvas& canvas, const GameLayout& layout, const NorvaneGame& game);
void paint_detail_panel(Canvas& canvas, const GameLayout& layout, TextPainter& text, const Look& look,
                        const SimGameData& data, const Essence* essence);
// A notification banner across the detail panel whose top edge is at `top` (UI units).
void paint_toast(Canvas& canvas, const GameLayout& layout, TextPainter& text, const Look& look, double top);
// Shared by every screen: the top bar with the currency balances, and the UID in the corner.
void paint_top_bar(Canvas& canvas, const GameLayout& layout, TextPainter& text, const Look& look,
                   const std::string& title);
void paint_uid(Canvas& canvas, TextPainter& text, const std::string& uid);

} // namespace gemsight::sim
