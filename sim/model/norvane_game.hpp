// The simulated game's state and its reaction to the mouse: an essence inventory with a selected
// essence and a scrolling grid, a delivery-job list, and which screen is shown.
#pragma once

#include "core/point.hpp"
#include "sim/model/delivery_board.hpp"
#include "sim/model/essence.hpp"
#include "sim/model/game_layout.hpp"
#include "sim/model/inventory_generator.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::sim {

enum class Screen { essence, delivery, other };

// A delivery job the player took by clicking its row, as the game's list held it at that moment.
struct DeliveryClaim {
    int job = 0;           // row index
    DeliveryJob claimed;   // the job as it was when clicked
    int refresh_count = 0; // refreshes of the list before the click
    bool carried_ticket = false;
};

[[nodiscard]] const char* to_string(Screen screen);
// Throws std::invalid_argument naming the text when it is not "essence", "delivery" or "other".
[[nodiscard]] Screen parse_screen(const std::string& text);

class NorvaneGame {
public:
    NorvaneGame(std::shared_ptr<const SimGameData> data, std::vector<Essence> inventory,
                DeliveryBoard delivery);

    // A game with a generated inventory and delivery list, the first essence selected.
    static NorvaneGame generate(std::shared_ptr<const SimGameData> data, const InventoryOptions& options);

    // --- state -----------------------------------------------------------------------------
    [[nodiscard]] const SimGameData& data() const { return *data_; }
    [[nodiscard]] const std::vector<Essence>& inventory() const { return inventory_; }
    [[nodiscard]] std::optional<int> selected() const { return selected_; }
    [[nodiscard]] const Essence* selected_essence() const;
    [[nodiscard]] Screen screen() const { return screen_; }
    [[nodiscard]] const DeliveryBoard& delivery() const { return delivery_; }
    [[nodiscard]] const std::string& uid() const { return uid_; }
    // Jobs taken so far, in click order.
    [[nodiscard]] const std::vector<DeliveryClaim>& claims() const { return claims_; }

    void set_screen(Screen screen) { screen_ = screen; }
    // Throws std::out_of_range for an index outside the inventory; nullopt clears the selection.
    void select(std::optional<int> index);
    // Sets an essence's two marks; throws std::out_of_range for an index outside the inventory.
    void set_marks(int index, bool locked, bool deprecated);
    void set_delivery(DeliveryBoard delivery) { delivery_ = std::move(delivery); }
    // The player's own changes between runs (an essence used up and replaced by another, a stat
    // rerolled). Throws std::out_of_range for an index outside the inventory.
    void replace_essence(int index, Essence essence);
    // The list's top row at rest; clamped to the list when it is shown.
    void set_scroll_rows(int rows);
    [[nodiscard]] int scroll_rows() const { return scroll_rows_; }

    // --- the grid as laid out in a window --------------------------------------------------
    [[nodiscard]] int total_rows(const GameLayout& layout) const;
    [[nodiscard]] int max_scroll_rows(const GameLayout& layout) const;
    // How far the list content is scrolled, in UI units, including a drag in progress.
    [[nodiscard]] double scroll_offset(const GameLayout& layout) const;
    // True when the last row is in view at its resting place (also for a list too short to scroll).
    [[nodiscard]] bool at_bottom(const GameLayout& layout) const;
    // Index of the essence whose card holds the UI point, if any card does.
    [[nodiscard]] std::optional<int> card_at(const GameLayout& layout, double x, double y) const;

    // --- input in physical client pixels of the window the layout was made for ---------------
    void press(core::Point point, const GameLayout& layout);
    void move(core::Point point, const GameLayout& layout);
    void release(core::Point point, const GameLayout& layout);
    void click(core::Point point, const GameLayout& layout);
    [[nodiscard]] bool dragging() const { return drag_.has_value() && drag_->moved; }
    // The button is down and has not moved: releasing it here would be a click.
    [[nodiscard]] bool click_pending() const { return drag_.has_value() && !drag_->moved; }
    // Forgets a press, as if the game never saw it.
    void cancel_press() { drag_.reset(); }

private:
    struct Drag {
        double start_x = 0;
        double start_y = 0;
        double start_offset = 0; // content offset when the button went down
        double offset = 0;       // content offset now
        bool on_grid = false;
        bool moved = false;
    };
    void activate(double x, double y, const GameLayout& layout);

    std::shared_ptr<const SimGameData> data_;
    std::vector<Essence> inventory_;
    DeliveryBoard delivery_;
    std::optional<int> selected_;
    int scroll_rows_ = 0;
    Screen screen_ = Screen::essence;
    std::string uid_ = "UID 1829447063";
    std::optional<Drag> drag_;
    std::vector<DeliveryClaim> claims_;
};

} // namespace gemsight::sim
