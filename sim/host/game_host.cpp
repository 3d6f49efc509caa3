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
} // namespace

GameHost::GameHost(NorvaneGame game, std::shared_ptr<ScreenRenderer> renderer, core::Size client_size)
    : game_(std::move(game)), renderer_(std::move(renderer)), client_size_(client_size) {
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
    return renderer_->render(game_, client_size);
}

void GameHost::on_pointer(PointerAction action, core::Point client) {
    const std::lock_guard lock(mutex_);
    if (!has_area(client_size_)) {
        return;
    }
    const GameLayout layout(client_size_);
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
    return fmt::format("{:.6f}|{}", game_.scroll_offset(layout), game_truth(game_, client_size_).dump());
}

} // namespace gemsight::sim
