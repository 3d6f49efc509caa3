// Window-system-independent hosting of the simulated game.
#include "sim/host/game_host.hpp"

#include "sim/model/game_layout.hpp"
#include "sim/model/truth.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace gemsight::sim {
namespace {
bool has_area(core::Size size) {
    return size.width > 0 && size.height > 0;
}
// The lower half of the detail panel, where a torn or half-drawn frame still shows the old panel.
cv::Rect lower_panel_half(const GameLayout& layout, cv::Size frame) {
    const UiRect panel = layout.panel();
    const int x0 = std::clamp(layout.to_physical(panel.x0), 0, frame.width);
    const int x1 = std::clamp(layout.to_physical(panel.x1), x0, frame.width);
    const int y0 = std::clamp(layout.to_physical((layout.rarity_bar().y0 + panel.y1) / 2), 0, frame.height);
    const int y1 = std::clamp(layout.to_physical(panel.y1), y0, frame.height);
    return {x0, y0, x1 - x0, y1 - y0};
}
// What the detail panel shows: the selected essence as it is now.
std::optional<Essence> selected_copy(const NorvaneGame& game) {
    const Essence* essence = game.selected_essence();
    return essence != nullptr ? std::optional<Essence>(*essence) : std::nullopt;
}
} // namespace

GameHost::GameHost(NorvaneGame game, std::shared_ptr<ScreenRenderer> renderer, core::Size client_size,
                   SimFaults faults)
    : game_(std::move(game)), faults_(faults), renderer_(std::move(renderer)), client_size_(client_size) {
    if (!renderer_) {
        renderer_ = std::make_shared<ScreenRenderer>();
    }
}

cv::Mat GameHost::render(core::Size client_size) {
    const std::lock_guard lock(mutex_);
    client_size_ = client_size;
    if (!has_area(client_size)) {
        return {};
    }
    if (lag_) {
        lag_->prune();
    }
    // Torn panel changes are timed on the clock; without any the clock is not even read.
    const TornPanel* torn = nullptr;
    if (!torn_.empty()) {
        const auto at = now();
        torn_drawn_at_ = at;
        while (!torn_.empty() && torn_.front().end <= at) {
            torn_.pop_front();
        }
        torn = active_torn(at);
    }
    // Every frame drawn uses up one frame of the injected faults (a lagging panel, a banner), so the
    // overlay is part of what decides whether the cached frame still stands.
    const FrameOverlay overlay = faults_.next_frame();
    const FrameKey key{client_size, revision_, lag_ ? lag_->progress() : DisplayLag::Progress{},
                       overlay.key(), torn != nullptr ? torn->id : 0};
    if (cached_key_ && *cached_key_ == key) {
        return cached_frame_;
    }
    std::optional<NorvaneGame> half_drawn_from;
    const std::optional<NorvaneGame> shown = lag_ ? lag_->shown(game_, half_drawn_from) : std::nullopt;
    const NorvaneGame& screen = shown ? *shown : game_;
    if (torn != nullptr && screen.screen() == Screen::essence && !overlay.stale_panel) {
        // A torn change stands in for the change's own half-drawn frame.
        cv::Mat frame = render_torn(*torn, screen, client_size, overlay);
        cached_key_ = key;
        cached_frame_ = frame;
        return frame;
    }
    cv::Mat frame = renderer_->render(screen, client_size, overlay);
    ++render_count_;
    if (half_drawn_from && half_drawn_from->screen() == Screen::essence) {
        // The frame in which the panel changes: its lower half still shows what was there before,
        // which is the frame last rendered when that is the fully drawn screen before the change.
        const FrameKey before_key{
            client_size, revision_, {key.progress.drawn, key.progress.drawn}, key.overlay, 0};
        cv::Mat before;
        if (cached_key_ && *cached_key_ == before_key) {
            before = cached_frame_;
        } else {
            before = renderer_->render(*half_drawn_from, client_size, overlay);
            ++render_count_;
        }
        const cv::Rect lower = lower_panel_half(GameLayout(client_size), frame.size());
        before(lower).copyTo(frame(lower));
    }
    cached_key_ = key;
    cached_frame_ = frame;
    return frame;
}

cv::Mat GameHost::render_torn(const TornPanel& torn, const NorvaneGame& shown, core::Size client_size,
                              const FrameOverlay& overlay) {
    const Essence* now_shown = shown.selected_essence();
    const Essence before = torn.before.value_or(Essence{});
    FrameOverlay torn_overlay = overlay;
    torn_overlay.stale_panel = true;
    switch (torn.shape) {
    case TornShape::change_frame:
    case TornShape::new_stats_old_buttons: {
        if (now_shown == nullptr) {
            break; // nothing new to tear: the panel is simply empty
        }
        Essence mixed = *now_shown;
        if (torn.shape == TornShape::change_frame) {
            mixed.stats = before.stats;
            mixed.levels = before.levels;
        } else {
            mixed.locked = before.locked;
            mixed.deprecated = before.deprecated;
        }
        torn_overlay.panel_essence = mixed;
        ++render_count_;
        return renderer_->render(shown, client_size, torn_overlay);
    }
    case TornShape::half_panel: {
        cv::Mat frame = renderer_->render(shown, client_size, overlay);
        torn_overlay.panel_essence = torn.before;
        const cv::Mat old_panel = renderer_->render(shown, client_size, torn_overlay);
        render_count_ += 2;
        const cv::Rect lower = lower_panel_half(GameLayout(client_size), frame.size());
        old_panel(lower).copyTo(frame(lower));
        return frame;
    }
    }
    ++render_count_;
    return renderer_->render(shown, client_size, overlay);
}

void GameHost::on_pointer(PointerAction action, core::Point client) {
    const std::lock_guard lock(mutex_);
    if (!has_area(client_size_)) {
        return;
    }
    const GameLayout layout(client_size_);
    const bool is_click =
        action == PointerAction::click || (action == PointerAction::release && game_.click_pending());
    if (is_click) {
        ++clicks_;
    }
    if (is_click && faults_.drop_click()) {
        game_.cancel_press();
        return;
    }
    std::optional<Essence> panel_before;
    if (is_click) {
        panel_before = selected_copy(game_);
    }
    // A release that ends a drag scrolls at once; one that ends a click is the game's to answer,
    // and the screen shows nothing of it until the lag says so.
    const bool answered_later =
        lag_ && (action == PointerAction::click || (action == PointerAction::release && !game_.dragging()));
    if (!answered_later) {
        ++revision_;
    }
    std::optional<DisplayLag::Before> before;
    if (answered_later) {
        before = DisplayLag::probe(game_);
    }
    switch (action) {
    case PointerAction::move:
        game_.move(client, layout);
        break;
    case PointerAction::press:
        game_.press(client, layout);
        break;
    case PointerAction::release:
        game_.release(client, layout);
        break;
    case PointerAction::click:
        game_.click(client, layout);
        break;
    }
    std::optional<TornDraw> torn;
    bool panel_changed = false;
    if (is_click) {
        panel_changed = selected_copy(game_) != panel_before;
        faults_.click_taken(panel_before, panel_changed);
        torn = faults_.draw_torn(panel_changed && game_.screen() == Screen::essence);
    }
    std::optional<Clock::time_point> due;
    if (before) {
        due = lag_->after_click(*before, game_);
    }
    if (panel_changed) {
        note_panel_change(torn, due, panel_before);
    }
}

void GameHost::note_panel_change(const std::optional<TornDraw>& torn, std::optional<Clock::time_point> due,
                                 const std::optional<Essence>& panel_before) {
    if (!torn && torn_.empty()) {
        return; // nothing torn to start or to cut short: the clock is not read
    }
    const Clock::time_point start = due ? *due : now();
    // A later change replaces whatever a torn earlier one still shows.
    for (TornPanel& earlier : torn_) {
        earlier.end = std::min(earlier.end, std::max(earlier.start, start));
    }
    if (torn) {
        const auto length = std::chrono::duration_cast<Clock::duration>(DisplayLag::frame * torn->frames);
        torn_.push_back({next_torn_id_++, torn->shape, start, start + length, panel_before});
    }
}

GameHost::Clock::time_point GameHost::now() const {
    return now_ ? now_() : Clock::now();
}

const GameHost::TornPanel* GameHost::active_torn(Clock::time_point now) const {
    const TornPanel* active = nullptr;
    for (const TornPanel& torn : torn_) {
        if (torn.start <= now && now < torn.end) {
            active = &torn;
        }
    }
    return active;
}

void GameHost::set_clock(std::function<Clock::time_point()> now) {
    const std::lock_guard lock(mutex_);
    now_ = std::move(now);
}

std::optional<TornShape> GameHost::torn_now() const {
    const std::lock_guard lock(mutex_);
    if (torn_.empty()) {
        return std::nullopt;
    }
    const TornPanel* torn = active_torn(now());
    return torn != nullptr ? std::optional(torn->shape) : std::nullopt;
}

std::uint64_t GameHost::clicks_received() const {
    const std::lock_guard lock(mutex_);
    return clicks_;
}

void GameHost::set_latency(Latency latency, std::function<std::chrono::steady_clock::time_point()> now) {
    const std::lock_guard lock(mutex_);
    now_ = now;
    lag_.emplace(latency, std::move(now));
    ++revision_;
}

std::optional<std::chrono::steady_clock::time_point> GameHost::next_display_change() const {
    const std::lock_guard lock(mutex_);
    std::optional<Clock::time_point> next = lag_ ? lag_->next_change() : std::nullopt;
    if (!torn_.empty()) {
        // As with the lag: a moment counts until the last frame drawn shows it, even when the clock
        // has passed it (drawing took longer than the torn panel lasts).
        const auto at = now();
        const auto shown_until = torn_drawn_at_ ? std::min(at, *torn_drawn_at_) : Clock::time_point::min();
        for (const TornPanel& torn : torn_) {
            for (const auto moment : {torn.start, torn.end}) {
                if (moment > shown_until && (!next || moment < *next)) {
                    next = moment;
                }
            }
        }
    }
    return next;
}

std::uint64_t GameHost::render_count() const {
    const std::lock_guard lock(mutex_);
    return render_count_;
}

void GameHost::set_client_size(core::Size client_size) {
    const std::lock_guard lock(mutex_);
    client_size_ = client_size;
}

core::Size GameHost::client_size() const {
    const std::lock_guard lock(mutex_);
    return client_size_;
}

nlohmann::ordered_json GameHost::truth() const {
    const std::lock_guard lock(mutex_);
    return game_truth(game_, client_size_);
}

std::string GameHost::view_key() const {
    const std::lock_guard lock(mutex_);
    if (!has_area(client_size_)) {
        return {};
    }
    const GameLayout layout(client_size_);
    std::string torn;
    if (!torn_.empty()) {
        if (const TornPanel* active = active_torn(now())) {
            torn = fmt::format("|torn:{}", active->id);
        }
    }
    return fmt::format("{:.6f}|{}|{}|{}{}", game_.scroll_offset(layout),
                       game_truth(game_, client_size_).dump(), lag_ ? lag_->state_key() : std::string(),
                       faults_.peek().key(), torn);
}

} // namespace gemsight::sim
