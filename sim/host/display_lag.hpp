// How slowly the game answers a click: what a click changes (the selection, an essence's marks, the
// delivery list) reaches the screen after a delay drawn from its own random stream, and the detail
// panel is half drawn for one frame while it changes. Drags and scrolling show at once.
#pragma once

#include "sim/model/norvane_game.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>

namespace gemsight::sim {

struct Latency {
    int min_ms = 0;
    int max_ms = 0;
    std::uint64_t seed = 1; // the inventory's seed; the delays use a stream derived from it
};

// "MIN-MAX" in milliseconds with 0 <= MIN <= MAX <= 10000 (a game that stalls for seconds is a case
// worth playing); throws std::invalid_argument otherwise.
[[nodiscard]] Latency parse_latency(const std::string& text);

class DisplayLag {
public:
    using Clock = std::chrono::steady_clock;
    // One frame at 60 Hz: how long a changing panel stays half drawn.
    static constexpr Clock::duration frame = std::chrono::microseconds(16667);

    DisplayLag(Latency latency, std::function<Clock::time_point()> now);

    // What an activating click may change, taken just before it.
    struct Before {
        std::optional<int> selected;
        bool locked = false;
        bool deprecated = false;
        int refresh_count = 0;
        std::optional<DeliveryBoard> board;
    };
    [[nodiscard]] static Before probe(const NorvaneGame& game);
    // Records what the click changed from `before` to `game`; each change shows after its own delay,
    // never before an earlier one. Returns when a change of the detail panel (a selection or an
    // essence's marks) reaches the screen, if the click made one.
    std::optional<Clock::time_point> after_click(const Before& before, const NorvaneGame& game);

    // Called as each frame is drawn: forgets changes that are fully on screen and keeps the time the
    // frame shows.
    void prune();
    // The game as the screen shows it now, or nothing when that is `game` itself. `half_drawn_from`
    // receives the screen just before a change that is in its half-drawn frame, if one is.
    [[nodiscard]] std::optional<NorvaneGame> shown(const NorvaneGame& game,
                                                   std::optional<NorvaneGame>& half_drawn_from) const;
    // Changes recorded so far that are on screen (their delay passed), and of those the ones fully
    // drawn: together they tell every screen apart that differs without any input.
    struct Progress {
        std::uint64_t shown = 0;
        std::uint64_t drawn = 0;
        friend bool operator==(const Progress&, const Progress&) = default;
    };
    [[nodiscard]] Progress progress() const;
    [[nodiscard]] std::string state_key() const;
    // When the screen next changes by itself, if it will: the first moment the last frame drawn does
    // not show yet. That moment may have passed already, when drawing a frame took longer than the
    // half-drawn frame lasts; a window must then draw again at once, or it keeps showing the half-drawn
    // panel (the previous essence's stats under the new one's rarity) until the next input.
    [[nodiscard]] std::optional<Clock::time_point> next_change() const;

private:
    enum class Kind { select, marks, delivery };
    struct Change {
        Kind kind = Kind::select;
        Clock::time_point due;
        std::optional<int> previous_selection;
        int index = -1;
        bool previous_locked = false;
        bool previous_deprecated = false;
        std::optional<DeliveryBoard> previous_board;
    };
    Clock::time_point add(Change change);
    static void undo(NorvaneGame& game, const Change& change);

    Latency latency_;
    std::function<Clock::time_point()> now_;
    std::mt19937_64 random_;
    std::deque<Change> changes_; // in due order
    Clock::time_point last_due_{};
    std::uint64_t finished_ = 0;                // changes pruned so far
    std::optional<Clock::time_point> drawn_at_; // the time the last frame drawn shows
};

} // namespace gemsight::sim
