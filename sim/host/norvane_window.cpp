// Hosting the simulated game on the fake desktop.
#include "sim/host/norvane_window.hpp"

namespace gemsight::sim {

using platform::fake::MouseEventKind;

NorvaneWindow::NorvaneWindow(NorvaneGame game, std::shared_ptr<ScreenRenderer> renderer,
                             core::Size client_size, SimFaults faults)
    : host_(std::move(game), std::move(renderer), client_size, faults) {}

cv::Mat NorvaneWindow::render(core::Size client_size) {
    return host_.render(client_size);
}

void NorvaneWindow::on_mouse_event(const platform::fake::MouseEvent& event) {
    switch (event.kind) {
    case MouseEventKind::move:
        host_.on_pointer(PointerAction::move, event.client);
        break;
    case MouseEventKind::press:
        host_.on_pointer(PointerAction::press, event.client);
        break;
    case MouseEventKind::release:
        host_.on_pointer(PointerAction::release, event.client);
        break;
    case MouseEventKind::click:
        host_.on_pointer(PointerAction::click, event.client);
        break;
    }
}

void NorvaneWindow::set_client_size(core::Size client_size) {
    host_.set_client_size(client_size);
}

core::Size NorvaneWindow::client_size() const {
    return host_.client_size();
}

HostedNorvane::HostedNorvane(platform::fake::FakeDesktop& desktop, NorvaneGame game, core::Size client_size,
                             core::Point client_origin, std::shared_ptr<ScreenRenderer> renderer,
                             SimFaults faults)
    : desktop_(desktop),
      window_(std::make_shared<NorvaneWindow>(std::move(game), std::move(renderer), client_size, faults)),
      client_origin_(client_origin) {
    // Whatever the game times (a torn panel change) runs on the desktop's virtual clock.
    platform::fake::VirtualClock* clock = &desktop_.virtual_clock();
    window_->host().set_clock([clock] { return clock->now(); });
    open_window();
}

void HostedNorvane::open_window() {
    platform::fake::FakeWindowSpec window_spec;
    window_spec.title = game_window_title;
    window_spec.client_origin = client_origin_;
    window_spec.client_size = window_->client_size();
    window_spec.foreground = true;
    window_spec.app = window_;
    handle_ = desktop_.add_window(std::move(window_spec));
}

void HostedNorvane::reopen() {
    if (handle_ == 0) {
        open_window();
    }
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

void HostedNorvane::set_latency(Latency latency) {
    platform::fake::VirtualClock* clock = &desktop_.virtual_clock();
    window_->host().set_latency(latency, [clock] { return clock->now(); });
}

} // namespace gemsight::sim
