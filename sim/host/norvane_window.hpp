// The game hosted in-process as the window "Norvane" on the fake desktop: it paints the client
// area at its current size and plays the mouse input it receives, so engines run against it with
// a virtual clock. Fault injection: the window vanishes, loses the foreground or changes size.
#pragma once

#include "platform/fake/fake_desktop.hpp"
#include "sim/host/game_host.hpp"
#include "sim/host/norvane_title.hpp"

#include <memory>
#include <utility>

namespace gemsight::sim {

// The FakeWindow face of one game. Thread-safe: the desktop calls it from any thread.
class NorvaneWindow final : public platform::fake::FakeWindow {
public:
    NorvaneWindow(NorvaneGame game, std::shared_ptr<ScreenRenderer> renderer, core::Size client_size,
                  SimFaults faults = {});

    [[nodiscard]] cv::Mat render(core::Size client_size) override;
    void on_mouse_event(const platform::fake::MouseEvent& event) override;

    // The size input is interpreted at; the host keeps it in step with the desktop's window.
    void set_client_size(core::Size client_size);
    [[nodiscard]] core::Size client_size() const;

    // Runs `f` on the game under the window's lock and returns its result.
    template <typename F> auto with_game(F&& f) { return host_.with_game(std::forward<F>(f)); }
    [[nodiscard]] GameHost& host() { return host_; }

private:
    GameHost host_;
};

// Places a game on a fake desktop as the foreground window "Norvane" and scripts its faults.
class HostedNorvane {
public:
    HostedNorvane(platform::fake::FakeDesktop& desktop, NorvaneGame game,
                  core::Size client_size = {1920, 1080}, core::Point client_origin = {0, 0},
                  std::shared_ptr<ScreenRenderer> renderer = nullptr, SimFaults faults = {});
    ~HostedNorvane();
    HostedNorvane(const HostedNorvane&) = delete;
    HostedNorvane& operator=(const HostedNorvane&) = delete;

    [[nodiscard]] platform::WindowHandle handle() const { return handle_; }
    [[nodiscard]] bool present() const { return handle_ != 0; }
    [[nodiscard]] NorvaneWindow& window() { return *window_; }
    template <typename F> auto with_game(F&& f) { return window_->with_game(std::forward<F>(f)); }

    // The window closes, as when the game exits.
    void vanish();
    // After vanish(): the game starts again with the same state, as a new window in the foreground.
    void reopen();
    // Another program comes to the front.
    void lose_foreground();
    void resize(core::Size client_size);
    // Clicks are answered after a delay drawn from `latency`, on the desktop's virtual clock.
    void set_latency(Latency latency);

private:
    void open_window();

    platform::fake::FakeDesktop& desktop_;
    std::shared_ptr<NorvaneWindow> window_;
    core::Point client_origin_;
    platform::WindowHandle handle_ = 0;
};

} // namespace gemsight::sim
