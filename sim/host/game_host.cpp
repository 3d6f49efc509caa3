// Window-system-independent hosting of the simulated game.
#include "sim/host/game_host.hpp"

#include "sim/model/game_layout.hpp"
#include "sim/model/truth.hpp"

#include <fmt/format.h>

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
    return renderer_->render(game_, client_size, faults_.next_frame());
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
    return fmt::format("{:.6f}|{}|{}", game_.scroll_offset(layout), game_truth(game_, client_size_).dump(),
                       faults_.peek().key());
}

} // namespace gemsight::sim
