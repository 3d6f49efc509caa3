// Delayed screen changes of the simulated game.
#include "sim/host/display_lag.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace gemsight::sim {
namespace {

constexpr int max_latency_ms = 10000;
// Keeps the delays apart from every other stream drawn from the same seed, so a seed gives the
// same inventory with or without latency.
constexpr std::uint64_t latency_stream = 0x6c6174656e6379ULL;

int parse_ms(const std::string& text, const std::string& whole) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end || value < 0 || value > max_latency_ms) {
        throw std::invalid_argument("--latency expects MIN-MAX in milliseconds between 0 and " +
                                    std::to_string(max_latency_ms) + ", got '" + whole + "'");
    }
    return value;
}

} // namespace

Latency parse_latency(const std::string& text) {
    const auto dash = text.find('-');
    if (dash == std::string::npos) {
        throw std::invalid_argument("--latency expects MIN-MAX in milliseconds, got '" + text + "'");
    }
    Latency latency;
    latency.min_ms = parse_ms(text.substr(0, dash), text);
    latency.max_ms = parse_ms(text.substr(dash + 1), text);
    if (latency.min_ms > latency.max_ms) {
        throw std::invalid_argument("--latency: MIN must not exceed MAX, got '" + text + "'");
    }
    return latency;
}

DisplayLag::DisplayLag(Latency latency, std::function<Clock::time_point()> now)
    : latency_(latency), now_(std::move(now)), random_(latency.seed ^ latency_stream) {
    if (!now_) {
        now_ = [] { return Clock::now(); };
    }
}

DisplayLag::Before DisplayLag::probe(const NorvaneGame& game) {
    Before before;
    before.selected = game.selected();
    if (const Essence* essence = game.selected_essence()) {
        before.locked = essence->locked;
        before.deprecated = essence->deprecated;
    }
    before.refresh_count = game.delivery().refresh_count();
    if (game.screen() == Screen::delivery) {
        before.board = game.delivery();
    }
    return before;
}

std::optional<DisplayLag::Clock::time_point> DisplayLag::after_click(const Before& before,
                                                                     const NorvaneGame& game) {
    std::optional<Clock::time_point> panel_due;
    if (game.selected() != before.selected) {
        panel_due = add({.kind = Kind::select, .previous_selection = before.selected});
    } else if (const Essence* essence = game.selected_essence();
               essence != nullptr &&
               (essence->locked != before.locked || essence->deprecated != before.deprecated)) {
        panel_due = add({.kind = Kind::marks,
                         .index = *game.selected(),
                         .previous_locked = before.locked,
                         .previous_deprecated = before.deprecated});
    }
    if (game.delivery().refresh_count() != before.refresh_count && before.board) {
        add({.kind = Kind::delivery, .previous_board = before.board});
    }
    return panel_due;
}

DisplayLag::Clock::time_point DisplayLag::add(Change change) {
    const auto low = std::chrono::nanoseconds(std::chrono::milliseconds(latency_.min_ms)).count();
    const auto high = std::chrono::nanoseconds(std::chrono::milliseconds(latency_.max_ms)).count();
    const auto delay = std::chrono::nanoseconds(std::uniform_int_distribution<long long>(low, high)(random_));
    // The game answers clicks in order: a later one never shows before an earlier one.
    change.due = std::max(now_() + std::chrono::duration_cast<Clock::duration>(delay), last_due_);
    last_due_ = change.due;
    changes_.push_back(std::move(change));
    return last_due_;
}

void DisplayLag::prune() {
    const auto now = now_();
    drawn_at_ = now;
    while (!changes_.empty() && changes_.front().due + frame <= now) {
        changes_.pop_front();
        ++finished_;
    }
}

void DisplayLag::undo(NorvaneGame& game, const Change& change) {
    switch (change.kind) {
    case Kind::select:
        game.select(change.previous_selection);
        break;
    case Kind::marks:
        game.set_marks(change.index, change.previous_locked, change.previous_deprecated);
        break;
    case Kind::delivery:
        if (change.previous_board) {
            game.set_delivery(*change.previous_board);
        }
        break;
    }
}

std::optional<NorvaneGame> DisplayLag::shown(const NorvaneGame& game,
                                             std::optional<NorvaneGame>& half_drawn_from) const {
    half_drawn_from.reset();
    const auto now = now_();
    const bool all_on_screen =
        std::all_of(changes_.begin(), changes_.end(), [&](const Change& c) { return c.due + frame <= now; });
    if (all_on_screen) {
        return std::nullopt;
    }
    NorvaneGame screen = game;
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        if (it->due > now) {
            undo(screen, *it);
        }
    }
    bool drawing = false;
    NorvaneGame before = screen;
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        if (it->due <= now && now < it->due + frame) {
            undo(before, *it);
            drawing = true;
        }
    }
    if (drawing) {
        half_drawn_from = std::move(before);
    }
    return screen;
}

DisplayLag::Progress DisplayLag::progress() const {
    const auto now = now_();
    Progress progress{finished_, finished_};
    for (const Change& change : changes_) {
        progress.shown += change.due <= now ? 1 : 0;
        progress.drawn += change.due + frame <= now ? 1 : 0;
    }
    return progress;
}

std::string DisplayLag::state_key() const {
    const Progress now = progress();
    return fmt::format("{}|{}", now.shown, now.drawn);
}

std::optional<DisplayLag::Clock::time_point> DisplayLag::next_change() const {
    // Before any frame is drawn, every moment still lies ahead of the screen; after one, a moment
    // counts when either the clock or the last frame has not reached it.
    const auto now = now_();
    const auto shown_until = drawn_at_ ? std::min(now, *drawn_at_) : Clock::time_point::min();
    std::optional<Clock::time_point> next;
    for (const Change& change : changes_) {
        for (const auto moment : {change.due, change.due + frame}) {
            if (moment > shown_until && (!next || moment < *next)) {
                next = moment;
            }
        }
    }
    return next;
}

} // namespace gemsight::sim
