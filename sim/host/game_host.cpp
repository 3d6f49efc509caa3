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
    // Every frame drawn uses up one frame of the injected faults (a lagging panel, a banner), so the
    // overlay is part of what decides whether the cached frame still stands.
    const FrameOverlay overlay = faults_.next_frame();
    const FrameKey key{client_size, revision_, lag_ ? lag_->progress() : DisplayLag::Progress{},
                       overlay.key()};
    if (cached_key_ && *cached_key_ == key) {
        return cached_frame_;
    }
    std::optional<NorvaneGame> half_drawn_from;
    const std::optional<NorvaneGame> shown = lag_ ? lag_->shown(game_, half_drawn_from) : std::nullopt;
    cv::Mat frame = renderer_->render(shown ? *shown : game_, client_size, overlay);
    ++render_count_;
    if (half_drawn_from && half_drawn_from->screen() == Screen::essence) {
        // The frame in which the panel changes: its lower half still shows what was there before,
        // which is the frame last rendered when that is the fully drawn screen before the change.
        const FrameKey before_key{
            client_size, revision_, {key.progress.drawn, key.progress.drawn}, key.overlay};
        cv::Mat before;
        if (cached_key_ && *cached_key_ == before_key) {
            before = cached_frame_;
        } else {
            before = renderer_->render(*half_drawn_from, client_size, overlay);
            ++render_count_;
        }
        const GameLayout layout(client_size);
        const UiRect panel = layout.panel();
        const int x0 = std::clamp(layout.to_physical(panel.x0), 0, frame.cols);
        const int x1 = std::clamp(layout.to_physical(panel.x1), x0, frame.cols);
        const int y0 = std::clamp(layout.to_physical((layout.rarity_bar().y0 + panel.y1) / 2), 0, frame.rows);
        const int y1 = std::clamp(layout.to_physical(panel.y1), y0, frame.rows);
        const cv::Rect lower(x0, y0, x1 - x0, y1 - y0);
        before(lower).copyTo(frame(lower));
    }
    cached_key_ = key;
    cached_frame_ = frame;
    return frame;
}

void GameHost::on_pointer(PointerAction action, core::Point client) {
    const std::lock_guard lock(mutex_);
    if (!has_area(client_size_)) {
        return;
    }
    const GameLayout layout(client_size_);
    const bool is_click =
        action == PointerAction::click || (action == PointerAction::release && game_.click_pending());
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
    if (is_click) {
        faults_.click_taken(panel_before, selected_copy(game_) != panel_before);
    }
    if (before) {
        lag_->after_click(*before, game_);
    }
}

void GameHost::set_latency(Latency latency, std::function<std::chrono::steady_clock::time_point()> now) {
    const std::lock_guard lock(mutex_);
    lag_.emplace(latency, std::move(now));
    ++revision_;
}

std::optional<std::chrono::steady_clock::time_point> GameHost::next_display_change() const {
    const std::lock_guard lock(mutex_);
    return lag_ ? lag_->next_change() : std::nullopt;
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
    return fmt::format("{:.6f}|{}|{}|{}", game_.scroll_offset(layout), game_truth(game_, client_size_).dump(),
                       lag_ ? lag_->state_key() : std::string(), faults_.peek().key());
}

} // namespace gemsight::sim
