// A task's clicks on a real X server stop when the player moves the pointer or the window changes.
#include "window/click_guard.hpp"

#include "core/errors.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "private_x_server.hpp"
#include "test_window.hpp"
#include "window/window_actions_adapter.hpp"
#include "window/window_manager.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace gemsight::testing {
// From the test's own connection, as another program (or the player's hand) would.
void warp_pointer(_XDisplay* display, int screen_x, int screen_y);
void resize_window(_XDisplay* display, unsigned long window, int width, int height);
void move_window(_XDisplay* display, unsigned long window, int x, int y);
} // namespace gemsight::testing

namespace gemsight::platform::x11 {
namespace {

using core::ClickRefusal;
using core::ClickRefusedError;
using core::Point;
using testing::PointerKind;
using testing::PrivateXServer;
using testing::TestClient;

std::optional<ClickRefusal> refusal_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const ClickRefusedError& error) {
        return error.reason();
    }
    return std::nullopt;
}

class X11ClickGuardTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        server_ =
            std::make_unique<PrivateXServer>(testing::PrivateXServerOptions{.window_manager = GetParam()});
        if (!server_->running()) {
            if (std::getenv("GEMSIGHT_TEST_DISPLAY_PROVIDED") != nullptr) {
                FAIL() << "the test script promised an X server, but: " << server_->reason();
            }
            GTEST_SKIP() << "needs an X server: " << server_->reason() << " (run under scripts/test)";
        }
        client_ = std::make_unique<TestClient>(server_->display_name());
        desktop_ = X11Desktop::open({.display_name = server_->display_name()});
        ASSERT_NE(desktop_, nullptr);
        window_ =
            client_->create_window({.title = "Norvane", .x = 100, .y = 80, .width = 400, .height = 300});
        desktop_->set_foreground(window_);
        manager_ = std::make_shared<window::WindowManager>(desktop_, std::vector<std::string>{"Norvane"});
    }

    // The presses the window has seen once it has seen `count` (or after a timeout).
    std::vector<Point> presses(std::size_t count) {
        std::vector<Point> points;
        client_->wait_until([&] {
            points.clear();
            for (const auto& event : client_->pointer_events(window_)) {
                if (event.kind == PointerKind::press) {
                    points.push_back({event.x, event.y});
                }
            }
            return points.size() >= count;
        });
        return points;
    }

    // Proves a refused click never reached the window: a later click by a new task arrives next, and
    // the server delivers input in order.
    void expect_nothing_since(std::size_t presses_before) {
        window::WindowActionsAdapter next_task(manager_);
        next_task.click(5, 6);
        const auto seen = presses(presses_before + 1);
        ASSERT_EQ(seen.size(), presses_before + 1);
        EXPECT_EQ(seen.back(), (Point{5, 6}));
    }

    std::unique_ptr<PrivateXServer> server_;
    std::unique_ptr<TestClient> client_;
    std::shared_ptr<X11Desktop> desktop_;
    unsigned long window_ = 0;
    std::shared_ptr<window::WindowManager> manager_;
};

TEST_P(X11ClickGuardTest, PointerReportsWhereInputLeftIt) {
    desktop_->move_pointer({321, 234});
    EXPECT_EQ(desktop_->pointer_position(), (Point{321, 234}));
    testing::warp_pointer(client_->display(), 17, 19);
    EXPECT_EQ(desktop_->pointer_position(), (Point{17, 19}));
    const auto size = client_->screen_size();
    EXPECT_EQ(desktop_->screen_regions(), (std::vector<core::Region>{{{0, 0}, {size.width, size.height}}}));
}

TEST_P(X11ClickGuardTest, UntouchedClicksGoThrough) {
    window::WindowActionsAdapter adapter(manager_);
    adapter.click(10, 10);
    adapter.click(200, 150);
    adapter.progressive_drag(300, 250, 300, 50, 100);
    adapter.click(399, 299);
    EXPECT_EQ(presses(4), (std::vector<Point>{{10, 10}, {200, 150}, {300, 250}, {399, 299}}));
}

TEST_P(X11ClickGuardTest, PlayerMovingThePointerBetweenClicksStopsTheNext) {
    window::WindowActionsAdapter adapter(manager_);
    adapter.click(10, 10);
    ASSERT_EQ(presses(1).size(), 1U);
    const Point left_at = *desktop_->pointer_position();
    testing::warp_pointer(client_->display(), left_at.x + 3, left_at.y);
    EXPECT_EQ(refusal_of([&] { adapter.click(200, 150); }), ClickRefusal::pointer_moved);
    expect_nothing_since(1);
}

TEST_P(X11ClickGuardTest, ResizingOrMovingTheWindowBetweenClicksStopsTheNext) {
    struct Case {
        const char* name;
        std::function<void(_XDisplay*, unsigned long)> change;
    };
    const std::vector<Case> cases{
        {"resize", [](_XDisplay* d, unsigned long w) { testing::resize_window(d, w, 420, 300); }},
        {"move", [](_XDisplay* d, unsigned long w) { testing::move_window(d, w, 140, 80); }},
    };
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window::WindowActionsAdapter adapter(manager_);
        const core::Region before = manager_->get_client_rect_on_screen();
        adapter.click(10, 10);
        ++sent;
        ASSERT_EQ(presses(sent).size(), sent);
        c.change(client_->display(), window_);
        ASSERT_TRUE(client_->wait_until([&] { return manager_->get_client_rect_on_screen() != before; }));
        EXPECT_EQ(refusal_of([&] { adapter.click(200, 150); }), ClickRefusal::window_changed);
        expect_nothing_since(sent++);
    }
}

TEST_P(X11ClickGuardTest, AClickBeyondTheScreenIsRefused) {
    const auto size = client_->screen_size();
    testing::move_window(client_->display(), window_, size.width - 200, 100);
    ASSERT_TRUE(client_->wait_until([&] { return manager_->get_client_rect_on_screen().x1() > size.width; }));
    const core::Region client = manager_->get_client_rect_on_screen();
    window::WindowActionsAdapter adapter(manager_);
    const int last_column = size.width - 1 - client.x0();
    EXPECT_EQ(refusal_of([&] { adapter.click(last_column + 1, 10); }), ClickRefusal::off_screen);
    EXPECT_EQ(refusal_of([&] { adapter.click(last_column, 10); }), std::nullopt);
    EXPECT_EQ(desktop_->pointer_position(), (Point{size.width - 1, client.y0() + 10}));
}

std::string mode_name(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WithWindowManager" : "WithoutWindowManager";
}

INSTANTIATE_TEST_SUITE_P(X11, X11ClickGuardTest, ::testing::Bool(), mode_name);

} // namespace
} // namespace gemsight::platform::x11

// Xlib last: its macros (None, Status, Bool) would break the C++ headers above.
#include <X11/Xlib.h>

void gemsight::testing::warp_pointer(_XDisplay* display, int screen_x, int screen_y) {
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, screen_x, screen_y);
    XSync(display, False);
}

void gemsight::testing::resize_window(_XDisplay* display, unsigned long window, int width, int height) {
    XResizeWindow(display, window, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    XSync(display, False);
}

void gemsight::testing::move_window(_XDisplay* display, unsigned long window, int x, int y) {
    XMoveWindow(display, window, x, y);
    XSync(display, False);
}
