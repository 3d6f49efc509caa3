// Hosting the simulated game on the fake desktop.
#include "sim/host/norvane_window.hpp"

#include "sim/model/game_layout.hpp"

namespace gemsight::sim {

using platform::fake::MouseEventKind;

NorvaneWindow::NorvaneWindow(NorvaneGame game, std::shared_ptr<ScreenRenderer> renderer,
                             core::Size client_size)
    : game_(std::move(game)), renderer_(std::move(renderer)), client_size_(client_size) {
    if (!renderer_) {
        renderer_ = std::make_shared<ScreenRenderer>();
    }
}

cv::Mat NorvaneWindow::render(core::Size client_size) {
    const std::lock_guard lock(mutex_);
    client_size_ = client_size;
    if (client_size.width <= 0 || client_size.height <= 0) {
        return {};
    }
    return renderer_->render(game_, client_size);
}

void NorvaneWindow::on_mouse_event(const platform::fake::MouseEvent& event) {
    const std::lock_guard lock(mutex_);
    if (client_size_.width <= 0 || client_size_.height <= 0) {
        return;
    }
    const GameLayout layout(client_size_);
    switch (event.kind) {
    case MouseEventKind::move:
        game_.move(event.client, layout);
        break;
    case MouseEventKind::press:
        game_.press(event.client, layout);
        break;
    case MouseEventKind::release:
        game_.release(event.client, layout);
        break;
    case MouseEventKind::click:
        game_.click(event.client, layout);
        break;
    }
}

void NorvaneWindow::set_client_size(core::Size client_size) {
    const std::lock_guard lock(mutex_);
    client_size_ = client_size;
}

core::Size NorvaneWindow::client_size() const {
    const std::lock_guard lock(mutex_);
    return client_size_;
}

HostedNorvane::HostedNorvane(platform::fake::FakeDesktop& desktop, NorvaneGame game, core::Size client_size,
                             core::Point client_origin, std::shared_ptr<ScreenRenderer> renderer)
    : desktop_(desktop),
      window_(std::make_shared<NorvaneWindow>(std::move(game), std::move(renderer), client_size)) {
    platform::fake::FakeWindowSpec window_spec;
    window_spec.title = game_window_title;
    window_spec.client_origin = client_origin;
    window_spec.client_size = client_size;
    window_spec.foreground = true;
    window_spec.app = window_;
    handle_ = desktop_.add_window(std::move(window_spec));
}

HostedNorvane::~HostedNorvane() {
    vanish();
}

void HostedNorvane::vanish() {
    if (handle_ != 0) {
        desktop_.remove_window(handle_);
        handle_ = 0;
    }
}

void HostedNorvane::lose_foreground() {
    desktop_.lose_foreground();
}

void HostedNorvane::resize(core::Size client_size) {
    window_->set_client_size(client_size);
    if (handle_ != 0) {
        desktop_.set_client_size(handle_, client_size);
    }
}

} // namespace gemsight::sim
