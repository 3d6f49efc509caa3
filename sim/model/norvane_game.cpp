// Game state changes: selection, toggles, proportional scrolling with snapping, job refreshes and
// claims.
#include "sim/model/norvane_game.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace gemsight::sim {
namespace {

// Pointer travel below this many UI units is a click, not a drag.
constexpr double drag_threshold = 6.0;

} // namespace

const char* to_string(Screen screen) {
    switch (screen) {
    case Screen::essence:
        return "essence";
    case Screen::delivery:
        return "delivery";
    case Screen::other:
        return "other";
    }
    return "other";
}

Screen parse_screen(const std::string& text) {
    for (Screen screen : {Screen::essence, Screen::delivery, Screen::other}) {
        if (text == to_string(screen)) {
            return screen;
        }
    }
    throw std::invalid_argument("unknown screen '" + text + "' (expected essence, delivery or other)");
}

NorvaneGame::NorvaneGame(std::shared_ptr<const SimGameData> data, std::vector<Essence> inventory,
                         DeliveryBoard delivery)
    : data_(std::move(data)), inventory_(std::move(inventory)), delivery_(std::move(delivery)) {
    if (!data_) {
        throw std::invalid_argument("the game needs its data");
    }
    if (!inventory_.empty()) {
        selected_ = 0;
    }
}

NorvaneGame NorvaneGame::generate(std::shared_ptr<const SimGameData> data, const InventoryOptions& options) {
    auto inventory = generate_inventory(*data, options);
    return NorvaneGame(std::move(data), std::move(inventory), DeliveryBoard(options.seed));
}

const Essence* NorvaneGame::selected_essence() const {
    return selected_ ? &inventory_[static_cast<std::size_t>(*selected_)] : nullptr;
}

void NorvaneGame::select(std::optional<int> index) {
    if (index && (*index < 0 || *index >= static_cast<int>(inventory_.size()))) {
        throw std::out_of_range("essence index " + std::to_string(*index) + " is outside the inventory of " +
                                std::to_string(inventory_.size()));
    }
    selected_ = index;
}

void NorvaneGame::set_marks(int index, bool locked, bool deprecated) {
    if (index < 0 || index >= static_cast<int>(inventory_.size())) {
        throw std::out_of_range("essence index " + std::to_string(index) + " is outside the inventory of " +
                                std::to_string(inventory_.size()));
    }
    inventory_[static_cast<std::size_t>(index)].locked = locked;
    inventory_[static_cast<std::size_t>(index)].deprecated = deprecated;
}

void NorvaneGame::replace_essence(int index, Essence essence) {
    inventory_.at(static_cast<std::size_t>(index)) = std::move(essence);
}

void NorvaneGame::set_scroll_rows(int rows) {
    scroll_rows_ = std::max(0, rows);
}

int NorvaneGame::total_rows(const GameLayout& layout) const {
    if (layout.columns() <= 0) {
        return 0;
    }
    const int count = static_cast<int>(inventory_.size());
    return (count + layout.columns() - 1) / layout.columns();
}

int NorvaneGame::max_scroll_rows(const GameLayout& layout) const {
    return std::max(0, total_rows(layout) - layout.rows());
}

double NorvaneGame::scroll_offset(const GameLayout& layout) const {
    if (drag_ && drag_->on_grid) {
        return drag_->offset;
    }
    return std::min(scroll_rows_, max_scroll_rows(layout)) * GameLayout::pitch_y;
}

bool NorvaneGame::at_bottom(const GameLayout& layout) const {
    return scroll_offset(layout) >= max_scroll_rows(layout) * GameLayout::pitch_y - 1e-6;
}

std::optional<int> NorvaneGame::card_at(const GameLayout& layout, double x, double y) const {
    if (!layout.grid_viewport().contains(x, y) || layout.columns() <= 0) {
        return std::nullopt;
    }
    const double content_y = y - GameLayout::first_card_y + scroll_offset(layout);
    if (content_y < 0) {
        return std::nullopt;
    }
    const int row = static_cast<int>(content_y / GameLayout::pitch_y);
    const int column = static_cast<int>(std::floor((x - layout.grid_left()) / GameLayout::pitch_x));
    if (column < 0 || column >= layout.columns()) {
        return std::nullopt;
    }
    const double row_top = GameLayout::first_card_y + row * GameLayout::pitch_y - scroll_offset(layout);
    if (!layout.card_rect(column, row_top).contains(x, y)) {
        return std::nullopt; // the gap between cards
    }
    const int index = row * layout.columns() + column;
    if (index >= static_cast<int>(inventory_.size())) {
        return std::nullopt; // an empty slot after the last essence
    }
    return index;
}

void NorvaneGame::press(core::Point point, const GameLayout& layout) {
    const double x = layout.to_ui(point.x);
    const double y = layout.to_ui(point.y);
    const double offset = scroll_offset(layout);
    drag_ = Drag{x,    y, offset, offset, screen_ == Screen::essence && layout.grid_viewport().contains(x, y),
                 false};
}

void NorvaneGame::move(core::Point point, const GameLayout& layout) {
    if (!drag_) {
        return;
    }
    const double x = layout.to_ui(point.x);
    const double y = layout.to_ui(point.y);
    if (std::hypot(x - drag_->start_x, y - drag_->start_y) > drag_threshold) {
        drag_->moved = true;
    }
    if (drag_->on_grid && drag_->moved) {
        // Dragging up by one page's worth of pointer travel scrolls exactly one page of rows.
        const double travel = drag_->start_y - y;
        const double content =
            drag_->start_offset + travel * layout.page_scroll_distance() / layout.page_drag_distance();
        drag_->offset = std::clamp(content, 0.0, max_scroll_rows(layout) * GameLayout::pitch_y);
    }
}

void NorvaneGame::release(core::Point point, const GameLayout& layout) {
    if (!drag_) {
        return;
    }
    move(point, layout);
    const Drag drag = *drag_;
    drag_.reset();
    if (drag.moved) {
        if (drag.on_grid) {
            // The list settles on whole rows.
            const int row = static_cast<int>(std::lround(drag.offset / GameLayout::pitch_y));
            scroll_rows_ = std::clamp(row, 0, max_scroll_rows(layout));
        }
        return;
    }
    activate(drag.start_x, drag.start_y, layout);
}

void NorvaneGame::click(core::Point point, const GameLayout& layout) {
    press(point, layout);
    release(point, layout);
}

void NorvaneGame::activate(double x, double y, const GameLayout& layout) {
    if (screen_ == Screen::essence) {
        if (const auto card = card_at(layout, x, y)) {
            selected_ = card;
            return;
        }
        auto* essence = selected_ ? &inventory_[static_cast<std::size_t>(*selected_)] : nullptr;
        if (essence != nullptr && layout.lock_button().contains(x, y)) {
            essence->locked = !essence->locked;
        } else if (essence != nullptr && layout.deprecate_button().contains(x, y)) {
            essence->deprecated = !essence->deprecated;
        }
        return;
    }
    if (screen_ != Screen::delivery) {
        return;
    }
    if (layout.refresh_button().contains(x, y)) {
        delivery_.refresh();
        return;
    }
    const auto& jobs = delivery_.jobs();
    for (int job = 0; job < static_cast<int>(jobs.size()) && job < GameLayout::job_count; ++job) {
        if (layout.job_row(job).contains(x, y)) {
            const DeliveryJob& taken = jobs[static_cast<std::size_t>(job)];
            const bool ticket = std::find(taken.rewards.begin(), taken.rewards.end(),
                                          Reward::dispatch_ticket) != taken.rewards.end();
            claims_.push_back({job, taken, delivery_.refresh_count(), ticket});
            return;
        }
    }
}

} // namespace gemsight::sim
