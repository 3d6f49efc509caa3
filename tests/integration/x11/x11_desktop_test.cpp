#include "platform/x11/x11_desktop.hpp"

#include "core/errors.hpp"
#include "platform/native_desktop.hpp"
#include "platform/null/null_desktop.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "private_x_server.hpp"
#include "sim/render/offline_renderer.hpp"
#include "test_window.hpp"
#include "window/window_manager.hpp"
#include "window/window_utils.hpp"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace gemsight::platform::x11 {

// XGetGeometry on any drawable, from a test's own connection; false when the server refused it.
bool request_geometry(_XDisplay* display, unsigned long drawable);
// Installs Xlib's own error handler, which exits on any error.
void restore_default_error_handler();
// Installs a handler that swallows every error, as another library's error trap does (GTK's ignores
// connections it did not open); returns how many errors it has swallowed since.
void install_swallowing_error_handler();
int swallowed_errors();
// XMapWindow without waiting: a request without a reply, whose error comes later.
void send_map_window(_XDisplay* display, unsigned long window);

namespace {

using core::Point;
using core::Region;
using testing::PointerKind;
using testing::PrivateXServer;
using testing::TestClient;
using testing::TestWindowOptions;
using window::WindowObject;

const std::string utf8_title = "诺瓦恩 · 基质 ✓";

cv::Mat sim_frame(core::Size size) {
    static const auto data = std::make_shared<const sim::SimGameData>(
        sim::SimGameData::load(std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources" / "data" / "v2"));
    sim::InventoryOptions options;
    options.count = 30;
    options.seed = 11;
    return sim::render_offline(sim::NorvaneGame::generate(data, options), size).image;
}

// A fresh private X server per test, with or without openbox as the parameter says.
class X11DesktopTest : public ::testing::TestWithParam<bool> {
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
        ASSERT_EQ(desktop_->window_manager_running(), GetParam());
    }

    // Waits until the desktop sees `condition` (it reads what the server and window manager report).
    bool eventually(const std::function<bool()>& condition) { return client_->wait_until(condition); }

    std::unique_ptr<PrivateXServer> server_;
    std::unique_ptr<TestClient> client_;
    std::shared_ptr<X11Desktop> desktop_;
};

std::string mode_name(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WithWindowManager" : "WithoutWindowManager";
}

TEST_P(X11DesktopTest, EnumeratesWindowsInOrderWithTheirUtf8Titles) {
    const auto first = client_->create_window({.title = "Norvane"});
    const auto second = client_->create_window({.title = utf8_title, .x = 400});
    const auto legacy = client_->create_window({.title = "Legacy Norvane", .utf8_title = false, .x = 800});

    std::vector<WindowInfo> ours;
    ASSERT_TRUE(eventually([&] {
        ours.clear();
        for (const WindowInfo& info : desktop_->list_windows()) {
            if (info.handle == first || info.handle == second || info.handle == legacy) {
                ours.push_back(info);
            }
        }
        return ours.size() == 3;
    }));
    EXPECT_EQ(ours, (std::vector<WindowInfo>{
                        {first, "Norvane"}, {second, utf8_title}, {legacy, "Legacy Norvane"}}));
    EXPECT_EQ(desktop_->get_window_text(second), utf8_title);
    EXPECT_EQ(desktop_->find_window(utf8_title), second);
    EXPECT_EQ(desktop_->find_window("Norva"), 0U);
    const auto handles = desktop_->enum_windows();
    EXPECT_NE(std::find(handles.begin(), handles.end(), legacy), handles.end());

    // Title priority beats enumeration order; a title with a suffix does not match.
    const auto found = window::get_support_window(*desktop_, {"Missing", utf8_title, "Norvane"});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->handle, second);
    EXPECT_FALSE(window::get_support_window(*desktop_, {"Legacy"}).has_value());
}

TEST_P(X11DesktopTest, ForegroundFollowsActivation) {
    const auto a = client_->create_window({.title = "A"});
    const auto b = client_->create_window({.title = "B", .x = 500});
    window::WindowManager manager(desktop_, {"A"});

    desktop_->set_foreground(b);
    ASSERT_TRUE(eventually([&] { return desktop_->is_foreground(b) && !desktop_->is_foreground(a); }));
    EXPECT_FALSE(manager.target_is_active());
    EXPECT_TRUE(manager.activate());
    ASSERT_TRUE(eventually([&] { return desktop_->is_foreground(a); }));
    EXPECT_FALSE(desktop_->is_foreground(b));
    EXPECT_TRUE(manager.target_is_active());
    EXPECT_FALSE(manager.activate()); // already in front: nothing to do
}

TEST_P(X11DesktopTest, HiddenWindowIsInvisibleUntilShown) {
    const auto window = client_->create_window({.title = "Hidden"});
    EXPECT_TRUE(desktop_->is_visible(window));
    client_->unmap(window);
    ASSERT_TRUE(eventually([&] { return !desktop_->is_visible(window); }));
    desktop_->show(window);
    ASSERT_TRUE(eventually([&] { return desktop_->is_visible(window); }));
}

TEST_P(X11DesktopTest, ClientRectangleAndCaptureAreExactForADecoratedWindow) {
    const TestWindowOptions options{.title = "Norvane", .x = 130, .y = 90, .width = 480, .height = 270};
    const auto handle = client_->create_window(options);
    const cv::Mat frame = sim_frame({options.width, options.height});
    client_->put_image(handle, frame);

    EXPECT_EQ(desktop_->get_client_rect(handle), (ClientRect{0, 0, 480, 270}));
    const Point origin = desktop_->client_to_screen(handle, {0, 0});
    const cv::Point expected = client_->to_screen(handle, {0, 0});
    const int expected_x = expected.x;
    const int expected_y = expected.y;
    EXPECT_EQ(origin, (Point{expected_x, expected_y}));
    EXPECT_EQ(desktop_->client_to_screen(handle, {480, 270}), (Point{expected_x + 480, expected_y + 270}));
    if (GetParam()) {
        // Framed by the manager: the client area starts below the title bar, not at the frame.
        const auto extents = client_->frame_extents(handle);
        ASSERT_TRUE(extents.has_value());
        EXPECT_GT((*extents)[2], 0) << "no title bar";
    }

    const WindowObject object{handle, "Norvane"};
    const cv::Mat captured = window::screenshot_window(*desktop_, object);
    ASSERT_EQ(captured.size(), frame.size());
    ASSERT_EQ(captured.type(), CV_8UC3);
    EXPECT_EQ(cv::norm(captured, frame, cv::NORM_INF), 0.0);
    const cv::Mat corner = window::screenshot_window(*desktop_, object, Region{{0, 0}, {1, 1}});
    EXPECT_EQ(corner.at<cv::Vec3b>(0, 0), frame.at<cv::Vec3b>(0, 0));
    const Region panel{{300, 40}, {470, 200}};
    const cv::Mat part = window::screenshot_window(*desktop_, object, panel);
    EXPECT_EQ(cv::norm(part, frame(cv::Rect(300, 40, 170, 160)), cv::NORM_INF), 0.0);
}

TEST_P(X11DesktopTest, PlainGetImageCapturesTheSamePixels) {
    const auto handle = client_->create_window({.title = "Norvane", .width = 400, .height = 225});
    const cv::Mat frame = sim_frame({400, 225});
    client_->put_image(handle, frame);
    const auto plain =
        X11Desktop::open({.display_name = server_->display_name(), .use_shared_memory = false});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->capture_method(), CaptureMethod::get_image);
    EXPECT_EQ(desktop_->capture_method(), CaptureMethod::shared_memory);
    const cv::Mat via_plain = window::screenshot_window(*plain, {handle, "Norvane"});
    EXPECT_EQ(cv::norm(via_plain, frame, cv::NORM_INF), 0.0);
    // The reused segment serves a smaller capture and then a larger one.
    const cv::Mat small = window::screenshot_window(*desktop_, {handle, "Norvane"}, Region{{5, 5}, {25, 15}});
    EXPECT_EQ(cv::norm(small, frame(cv::Rect(5, 5, 20, 10)), cv::NORM_INF), 0.0);
    const cv::Mat whole = window::screenshot_window(*desktop_, {handle, "Norvane"});
    EXPECT_EQ(cv::norm(whole, frame, cv::NORM_INF), 0.0);
}

TEST_P(X11DesktopTest, PartsOfARectangleOffTheScreenReadBlack) {
    const int screen_width = client_->screen_size().width;
    const int screen_height = client_->screen_size().height;
    const cv::Mat white(40, 40, CV_8UC3, cv::Scalar(255, 255, 255));
    const auto handle = client_->create_window({.title = "Corner",
                                                .x = screen_width - 40,
                                                .y = screen_height - 40,
                                                .width = 40,
                                                .height = 40,
                                                .decorated = false});
    client_->put_image(handle, white);
    ASSERT_TRUE(eventually([&] {
        return desktop_->client_to_screen(handle, {0, 0}) == Point{screen_width - 40, screen_height - 40};
    }));

    const Region straddling{{screen_width - 10, screen_height - 10}, {screen_width + 10, screen_height + 10}};
    const cv::Mat image = window::detail::screenshot_by_gdi(*desktop_, straddling);
    ASSERT_EQ(image.size(), cv::Size(20, 20));
    EXPECT_EQ(cv::countNonZero(image(cv::Rect(0, 0, 10, 10)).reshape(1) == 255), 300);
    EXPECT_EQ(cv::countNonZero(image(cv::Rect(10, 0, 10, 20)).reshape(1)), 0);
    EXPECT_EQ(cv::countNonZero(image(cv::Rect(0, 10, 10, 10)).reshape(1)), 0);
    const cv::Mat outside = window::detail::screenshot_by_gdi(*desktop_, {{-50, -50}, {-30, -20}});
    EXPECT_EQ(outside.size(), cv::Size(20, 30));
    EXPECT_EQ(cv::countNonZero(outside.reshape(1)), 0);
}

TEST_P(X11DesktopTest, ClicksLandOnTheIntendedPixel) {
    const auto handle =
        client_->create_window({.title = "Target", .x = 210, .y = 170, .width = 300, .height = 200});
    desktop_->set_foreground(handle);
    const WindowObject object{handle, "Target"};
    const std::vector<Point> targets{{0, 0}, {17, 23}, {299, 199}, {150, 100}};
    std::vector<Point> presses;
    std::vector<Point> releases;
    std::size_t seen = 0;
    for (const Point target : targets) {
        // One click at a time, as the engines click: the window manager holds the pointer while it
        // handles a press on a client (click to focus) and replays it afterwards.
        window::click_on_window(*desktop_, object, target.x, target.y);
        std::vector<testing::PointerRecord> events;
        ASSERT_TRUE(client_->wait_until([&] {
            events = client_->pointer_events(handle);
            return std::count_if(events.begin() + static_cast<long>(seen), events.end(),
                                 [](const auto& e) { return e.kind == PointerKind::release; }) == 1;
        }));
        for (auto it = events.begin() + static_cast<long>(seen); it != events.end(); ++it) {
            if (it->kind == PointerKind::press) {
                presses.push_back({it->x, it->y});
            } else if (it->kind == PointerKind::release) {
                releases.push_back({it->x, it->y});
                EXPECT_TRUE(it->left_button_held);
            }
        }
        seen = events.size();
    }
    EXPECT_EQ(presses, targets);
    EXPECT_EQ(releases, targets);
}

TEST_P(X11DesktopTest, DragHoldsTheButtonAlongTheWay) {
    const auto handle =
        client_->create_window({.title = "Drag", .x = 100, .y = 60, .width = 200, .height = 300});
    const WindowObject object{handle, "Drag"};
    std::vector<Point> reported;
    const Point origin = desktop_->client_to_screen(handle, {0, 0});
    const core::DragResult result = window::progressive_drag_on_window(*desktop_, object, 50, 250, 50, 40, 70,
                                                                       0.0, [&](int, int x, int y) {
                                                                           reported.push_back({x, y});
                                                                           return false;
                                                                       });
    EXPECT_EQ(result, (core::DragResult{210, false}));
    ASSERT_EQ(reported.size(), 3U);
    EXPECT_EQ(reported.back(), (Point{origin.x + 50, origin.y + 40}));

    const auto events = client_->wait_for_pointer_events(handle, 8);
    std::vector<testing::PointerRecord> relevant;
    for (const auto& event : events) {
        if (event.kind != PointerKind::motion || event.left_button_held) {
            relevant.push_back(event);
        }
    }
    // The release carries its own point: XTest moves there first, which the server reports even when
    // the pointer already is there.
    const std::vector<testing::PointerRecord> expected{
        {PointerKind::press, 50, 250, false}, {PointerKind::motion, 50, 180, true},
        {PointerKind::motion, 50, 110, true}, {PointerKind::motion, 50, 40, true},
        {PointerKind::motion, 50, 40, true},  {PointerKind::release, 50, 40, true}};
    EXPECT_EQ(relevant, expected);
}

TEST_P(X11DesktopTest, XErrorsBecomeExceptionsNamingRequestAndWindow) {
    constexpr WindowHandle bogus = 0x3fffff1;
    try {
        (void)desktop_->get_client_rect(bogus);
        FAIL() << "no exception";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find("XGetGeometry"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("0x3fffff1"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("BadDrawable"), std::string::npos) << error.what();
    }
    EXPECT_THROW((void)desktop_->client_to_screen(bogus, {0, 0}), PlatformError);
    EXPECT_THROW((void)desktop_->get_window_text(bogus), PlatformError);
    EXPECT_THROW((void)desktop_->is_minimized(bogus), PlatformError);
    EXPECT_THROW(desktop_->set_foreground(bogus), PlatformError);
    EXPECT_FALSE(desktop_->is_window(bogus));
    EXPECT_FALSE(desktop_->is_window(0));
    // The connection is still good afterwards.
    const auto handle = client_->create_window({.title = "After"});
    EXPECT_EQ(desktop_->get_client_rect(handle), (ClientRect{0, 0, 320, 200}));
}

TEST_P(X11DesktopTest, NestedErrorTrapsLeaveTheOuterOneArmed) {
    // A command that runs a query of its own arms a trap inside another; an error after the inner
    // one ended must still reach the outer one, not Xlib's default handler (which exits).
    TestClient connection(server_->display_name());
    ErrorTrap outer(connection.display());
    {
        ErrorTrap inner(connection.display());
        EXPECT_FALSE(inner.sync().has_value());
    }
    EXPECT_FALSE(request_geometry(connection.display(), 0x3fffff1));
    const auto error = outer.sync();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->resource_id, 0x3fffff1U);
}

TEST_P(X11DesktopTest, AnotherLibrarysErrorTrapCannotSwallowOurErrors) {
    TestClient connection(server_->display_name());
    ErrorTrap trap(connection.display());
    // Another library's trap opens while ours is armed (the UI thread's, during a scan's query).
    install_swallowing_error_handler();
    EXPECT_FALSE(request_geometry(connection.display(), 0x3fffff1)); // an error in a reply
    ASSERT_TRUE(trap.error().has_value());
    EXPECT_EQ(trap.error()->resource_id, 0x3fffff1U);
    trap.clear();
    send_map_window(connection.display(), 0x3fffff2); // an error met at the next round trip
    const auto error = trap.sync();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->resource_id, 0x3fffff2U);
    EXPECT_EQ(swallowed_errors(), 0);
    // And through the desktop: a failed call still fails.
    EXPECT_THROW((void)desktop_->get_client_rect(0x3fffff3), PlatformError);
}

TEST_P(X11DesktopTest, SurvivesOtherCodePuttingBackXlibsDefaultHandler) {
    // Code that swaps the process-wide handler for a moment may restore one older than ours; the
    // default one would end the process at the next error on our connection.
    (void)desktop_->list_windows();
    restore_default_error_handler();
    EXPECT_THROW((void)desktop_->get_client_rect(0x3fffff1), PlatformError);
}

TEST_P(X11DesktopTest, AWindowThatClosesBetweenTwoCallsFailsCleanly) {
    const auto handle = client_->create_window({.title = "Closing"});
    window::WindowManager manager(desktop_, {"Closing"});
    EXPECT_EQ(manager.get_client_size(), (core::Size{320, 200}));
    client_->destroy_window(handle);

    EXPECT_FALSE(desktop_->is_window(handle));
    EXPECT_THROW((void)desktop_->get_client_rect(handle), PlatformError);
    EXPECT_THROW((void)window::screenshot_window(*desktop_, {handle, "Closing"}), PlatformError);
    EXPECT_THROW(window::click_on_window(*desktop_, {handle, "Closing"}, 1, 1), PlatformError);
    ASSERT_TRUE(eventually([&] { return !manager.target_exists(); }));
    EXPECT_THROW((void)manager.screenshot(), core::WindowNotFoundError);
}

TEST_P(X11DesktopTest, SeveralThreadsShareTheDesktop) {
    const auto handle = client_->create_window({.title = "Shared", .width = 640, .height = 360});
    const cv::Mat frame = sim_frame({640, 360});
    client_->put_image(handle, frame);
    std::atomic<int> failures{0};
    std::thread capturer([&] {
        for (int i = 0; i < 40; ++i) {
            if (cv::norm(window::screenshot_window(*desktop_, {handle, "Shared"}), frame, cv::NORM_INF) !=
                0.0) {
                ++failures;
            }
        }
    });
    std::thread lookups([&] {
        for (int i = 0; i < 40; ++i) {
            if (desktop_->find_window("Shared") != handle || !desktop_->is_visible(handle)) {
                ++failures;
            }
            (void)desktop_->is_foreground(handle);
        }
    });
    capturer.join();
    lookups.join();
    EXPECT_EQ(failures.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(X11, X11DesktopTest, ::testing::Bool(), mode_name);

// Window-manager states: minimise, maximise and their restore.
class X11WindowManagerStatesTest : public X11DesktopTest {};

TEST_P(X11WindowManagerStatesTest, MinimiseThenRestore) {
    const auto handle = client_->create_window({.title = "Norvane", .width = 400, .height = 300});
    window::WindowManager manager(desktop_, {"Norvane"});
    EXPECT_FALSE(desktop_->is_minimized(handle));
    EXPECT_FALSE(manager.restore()); // nothing to restore

    client_->iconify(handle);
    ASSERT_TRUE(eventually([&] { return desktop_->is_minimized(handle); }));
    EXPECT_TRUE(desktop_->is_visible(handle));     // minimised windows still count as shown
    EXPECT_FALSE(desktop_->is_foreground(handle)); // even while the manager still names it active
    EXPECT_EQ(desktop_->get_client_rect(handle), ClientRect{}); // no client area while minimised

    EXPECT_TRUE(manager.restore());
    ASSERT_TRUE(
        eventually([&] { return !desktop_->is_minimized(handle) && desktop_->is_foreground(handle); }));
    EXPECT_EQ(desktop_->get_client_rect(handle), (ClientRect{0, 0, 400, 300}));
}

TEST_P(X11WindowManagerStatesTest, MaximiseThenRestore) {
    const auto handle = client_->create_window({.title = "Norvane", .width = 400, .height = 300});
    client_->maximize(handle);
    ASSERT_TRUE(eventually(
        [&] { return desktop_->is_maximized(handle) && desktop_->get_client_rect(handle).right > 400; }));
    desktop_->restore(handle);
    ASSERT_TRUE(eventually([&] {
        return !desktop_->is_maximized(handle) &&
               desktop_->get_client_rect(handle) == ClientRect{0, 0, 400, 300};
    }));
}

INSTANTIATE_TEST_SUITE_P(X11, X11WindowManagerStatesTest, ::testing::Values(true), mode_name);

TEST(X11NativeDesktop, ChosenWhenTheDisplayOpensNullOtherwise) {
    PrivateXServer server({.window_manager = false});
    if (!server.running()) {
        if (std::getenv("GEMSIGHT_TEST_DISPLAY_PROVIDED") != nullptr) {
            FAIL() << "the test script promised an X server, but: " << server.reason();
        }
        GTEST_SKIP() << "needs an X server: " << server.reason();
    }
    setenv("DISPLAY", server.display_name().c_str(), 1);
    EXPECT_NE(std::dynamic_pointer_cast<X11Desktop>(create_native_desktop()), nullptr);
    setenv("DISPLAY", ":65000", 1); // nothing listens there
    EXPECT_NE(std::dynamic_pointer_cast<NullDesktop>(create_native_desktop()), nullptr);
    unsetenv("DISPLAY");
    EXPECT_NE(std::dynamic_pointer_cast<NullDesktop>(create_native_desktop()), nullptr);
}

} // namespace
} // namespace gemsight::platform::x11

// Xlib last: its macros (None, Status, Bool) would break the C++ headers above.
#include <X11/Xlib.h>

bool gemsight::platform::x11::request_geometry(_XDisplay* display, unsigned long drawable) {
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    return XGetGeometry(display, drawable, &root, &x, &y, &width, &height, &border, &depth) != 0;
}

void gemsight::platform::x11::restore_default_error_handler() {
    XSetErrorHandler(nullptr);
}

namespace {
std::atomic<int> swallowed{0};
} // namespace

void gemsight::platform::x11::install_swallowing_error_handler() {
    swallowed = 0;
    XSetErrorHandler([](Display*, XErrorEvent*) {
        ++swallowed;
        return 0;
    });
}

int gemsight::platform::x11::swallowed_errors() {
    return swallowed.load();
}

void gemsight::platform::x11::send_map_window(_XDisplay* display, unsigned long window) {
    XMapWindow(display, window);
}
