// A desktop of the test's own for whole-system runs: Xvfb with openbox, the real gemsight started on it
// without its UI window (so its hotkeys are grabbed there), the simulated game window beside it, XTest
// key presses, and the program's event stream.
#pragma once

#include "e2e/gemsight_process.hpp"
#include "http_test_client.hpp"
#include "live_game_fixture.hpp"
#include "platform/x11/x11_keyboard_tools.hpp"
#include "private_x_server.hpp"

#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace gemsight::e2e {

// The display's _NET_ACTIVE_WINDOW, or 0.
unsigned long active_window(const std::string& display_name);

// A plain window of another program, brought to the front; destroyed with the object.
class OtherWindow {
public:
    explicit OtherWindow(const std::string& display_name);
    ~OtherWindow();
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    [[nodiscard]] unsigned long id() const { return window_; }

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
};

// /ws/events, read line by line.
class EventStream {
public:
    explicit EventStream(std::uint16_t port);

    // Every event up to and including the next one of `type` (empty when the stream ends first).
    std::vector<nlohmann::json> until(const std::string& type);

private:
    test_support::WebSocketTestClient client_;
    std::deque<std::string> pending_;
};

class GameDesktop {
public:
    // Why the desktop cannot be built here (no Xvfb or openbox), or nothing. `settings` is written as
    // config.json before the program starts, when given.
    explicit GameDesktop(const std::optional<nlohmann::json>& settings = std::nullopt);
    ~GameDesktop();
    GameDesktop(const GameDesktop&) = delete;
    GameDesktop& operator=(const GameDesktop&) = delete;

    [[nodiscard]] const std::optional<std::string>& unavailable() const { return unavailable_; }
    [[nodiscard]] const std::string& display() const { return x_server_.display(); }
    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] GemsightProcess& gemsight() { return *gemsight_; }
    [[nodiscard]] const PrivateRoot& root() const { return root_; }

    // Starts the game window on this desktop and waits until the window manager has put it in front.
    std::unique_ptr<testing::SimWindow> open_game(testing::SimWindowOptions options);
    void press(const std::string& key_text);
    // Kills the X server under everything on it, as a crash of the desktop would.
    void kill_x_server() { x_server_.kill_now(); }
    [[nodiscard]] nlohmann::json get_json(const std::string& target);
    [[nodiscard]] int post_json(const std::string& target, const nlohmann::json& body);

private:
    test_support::PrivateXServer x_server_;
    std::unique_ptr<testing::ChildProcess> window_manager_;
    PrivateRoot root_;
    std::unique_ptr<GemsightProcess> gemsight_;
    std::unique_ptr<platform::x11::XTestKeyboard> keyboard_;
    std::uint16_t port_ = 0;
    std::optional<std::string> unavailable_;
};

// Skips (or, where the test script promised a display, fails) a test whose desktop cannot be built.
#define GEMSIGHT_REQUIRE_DESKTOP(desktop)                                                                    \
    do {                                                                                                     \
        if ((desktop).unavailable()) {                                                                       \
            if (::gemsight::testing::display_promised()) {                                                   \
                FAIL() << "the test script promised a desktop, but " << *(desktop).unavailable();            \
            }                                                                                                \
            GTEST_SKIP() << *(desktop).unavailable() << " (scripts/install-deps installs Xvfb and openbox)"; \
        }                                                                                                    \
    } while (false)

} // namespace gemsight::e2e
