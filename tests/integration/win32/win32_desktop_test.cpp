// The Win32 desktop against the real game window (`norvane-sim.exe window` under Wine or Windows):
// lookup by exact title, the client rectangle, pixel-exact captures, and clicks and drags that land
// where they were aimed, all through the window utilities the engines use.
#include "platform/win32/win32_desktop.hpp"

#include "sim_game_window.hpp"

#include "sim/app/window_options.hpp"
#include "sim/host/game_host.hpp"
#include "sim/model/game_layout.hpp"
#include "window/window_utils.hpp"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <windows.h>

namespace gemsight::testing {
namespace {

using platform::win32::Win32Desktop;

// The frame the game shows right after it starts, rendered here from the same options.
cv::Mat expected_first_frame(const SimGameOptions& options) {
    const auto window_options = sim::parse_window_options(
        {"--resolution",
         std::to_string(options.resolution.width) + "x" + std::to_string(options.resolution.height), "--seed",
         std::to_string(options.seed), "--count", std::to_string(options.count), "--screen", options.screen,
         "--data", (source_dir() / "resources" / "data" / "v2").string()});
    sim::GameHost host(sim::make_window_game(window_options), nullptr, options.resolution);
    return host.render(options.resolution);
}

// A plain top-level window of the test's own, titled as asked, for the exact-title cases.
class TitledWindow {
public:
    explicit TitledWindow(const std::wstring& title) {
        window_ = CreateWindowExW(0, L"STATIC", title.c_str(), WS_OVERLAPPED, 0, 0, 200, 100, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~TitledWindow() { DestroyWindow(window_); }
    TitledWindow(const TitledWindow&) = delete;
    TitledWindow& operator=(const TitledWindow&) = delete;
    [[nodiscard]] platform::WindowHandle handle() const {
        return static_cast<platform::WindowHandle>(reinterpret_cast<std::uintptr_t>(window_));
    }

private:
    HWND window_ = nullptr;
};

// A window whose thread stops taking messages, as a hung game's does; released (and destroyed by its
// own thread) with the object.
class HungWindow {
public:
    HungWindow() {
        HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this, created] {
            window_ = CreateWindowExW(0, L"STATIC", L"Norvane (hung)", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200,
                                      100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            SetEvent(created);
            WaitForSingleObject(release_, INFINITE); // no message is taken from here on
            DestroyWindow(window_);
        });
        WaitForSingleObject(created, INFINITE);
        CloseHandle(created);
    }
    ~HungWindow() {
        SetEvent(release_);
        thread_.join();
        CloseHandle(release_);
    }
    HungWindow(const HungWindow&) = delete;
    HungWindow& operator=(const HungWindow&) = delete;
    [[nodiscard]] HWND hwnd() const { return window_; }
    [[nodiscard]] platform::WindowHandle handle() const {
        return static_cast<platform::WindowHandle>(reinterpret_cast<std::uintptr_t>(window_));
    }

private:
    HANDLE release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND window_ = nullptr;
    std::thread thread_;
};

// The game hangs: bringing it forward must not wait on it (the task would hold the service, and a stop
// with it, for as long as the game hangs). Each call ends the task with the line that says why.
TEST(Win32Desktop, AGameThatStoppedAnsweringEndsTheTaskInsteadOfHoldingIt) {
    const HungWindow game;
    Win32Desktop desktop;
    // The system calls a window hung once its thread has taken no message for a few seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (IsHungAppWindow(game.hwnd()) == 0 && std::chrono::steady_clock::now() < deadline) {
        Sleep(200);
    }
    ASSERT_NE(IsHungAppWindow(game.hwnd()), 0) << "the window never counted as hung";

    const std::pair<const char*, std::function<void()>> calls[] = {
        {"restore", [&] { desktop.restore(game.handle()); }},
        {"show", [&] { desktop.show(game.handle()); }},
        {"set_foreground", [&] { desktop.set_foreground(game.handle()); }},
    };
    for (const auto& [name, call] : calls) {
        try {
            call();
            ADD_FAILURE() << name << " went on with a hung window";
        } catch (const platform::PlatformError& e) {
            EXPECT_EQ(std::string(e.what()), platform::GAME_NOT_RESPONDING_MESSAGE) << name;
        }
    }
}

TEST(Win32Desktop, FindsTheGameByItsExactTitleOnly) {
    SimGameWindow game({.resolution = {1280, 720}, .seed = 4, .count = 6});
    Win32Desktop desktop;
    const TitledWindow longer(L"Norvane - \u5907\u4efd"); // a title that merely starts with the game's
    const TitledWindow chinese(L"\u57fa\u8d28\u626b\u63cf");

    const auto found = window::get_support_window(desktop, {"Norvane"});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->handle, game.handle());
    EXPECT_EQ(found->title, "Norvane");
    EXPECT_EQ(desktop.find_window("Norvane"), game.handle());
    EXPECT_EQ(desktop.find_window("Norvan"), 0u);
    EXPECT_EQ(desktop.get_window_text(longer.handle()), "Norvane - 备份");
    EXPECT_EQ(desktop.find_window("基质扫描"), chinese.handle()) << "titles cross the boundary as UTF-8";
    // An earlier title wins over a later one; a missing title is no match.
    const auto by_priority = window::get_support_window(desktop, {"Norvane - 备份", "Norvane"});
    ASSERT_TRUE(by_priority.has_value());
    EXPECT_EQ(by_priority->handle, longer.handle());
    EXPECT_FALSE(window::get_support_window(desktop, {"Norvan", "orvane"}).has_value());
    // The handle fallbacks: exact title first, then the first window whose text contains it.
    EXPECT_EQ(window::detail::get_window_hwnd(desktop, {0, "Norvane"}), game.handle());
    EXPECT_EQ(window::detail::get_window_hwnd(desktop, {0, "- 备份"}), longer.handle());

    EXPECT_TRUE(desktop.is_window(game.handle()));
    EXPECT_TRUE(desktop.is_visible(game.handle()));
    EXPECT_FALSE(desktop.is_minimized(game.handle()));
    EXPECT_EQ(game.close(), 0);
    EXPECT_FALSE(desktop.is_window(game.handle()));
    EXPECT_THROW((void)desktop.is_visible(game.handle()), platform::PlatformError);
    EXPECT_THROW((void)desktop.get_client_rect(game.handle()), platform::PlatformError);
}

struct CaptureCase {
    core::Size size;
};

class Win32Capture : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(Win32Capture, TheClientAreaComesBackPixelExact) {
    const SimGameOptions options{.resolution = GetParam().size, .seed = 12, .count = 33};
    SimGameWindow game(options);
    Win32Desktop desktop;
    const window::WindowObject window{game.handle(), "Norvane"};
    EXPECT_EQ(window::get_client_size(desktop, window), options.resolution);
    const core::Region client = window::detail::get_client_rect(desktop, window);
    const auto screen = Win32Desktop::virtual_screen();
    EXPECT_GE(client.x0(), screen.left);
    EXPECT_GE(client.y0(), screen.top);
    EXPECT_LE(client.x1(), screen.left + screen.width);
    EXPECT_LE(client.y1(), screen.top + screen.height);

    const cv::Mat expected = expected_first_frame(options);
    const cv::Mat captured = window::screenshot_window(desktop, window);
    ASSERT_EQ(captured.type(), CV_8UC3) << "three channels from a 32-bit screen";
    ASSERT_EQ(captured.size(), expected.size());
    EXPECT_EQ(cv::norm(captured, expected, cv::NORM_INF), 0.0) << "every pixel as the renderer drew it";

    // A region of the client area is that part of it, however small.
    const cv::Mat corner = window::screenshot_window(desktop, window, core::Region{{0, 0}, {1, 1}});
    ASSERT_EQ(corner.size(), cv::Size(1, 1));
    EXPECT_EQ(corner.at<cv::Vec3b>(0, 0), expected.at<cv::Vec3b>(0, 0));
    const core::Region panel{{options.resolution.width - 455, 100}, {options.resolution.width, 400}};
    const cv::Mat part = window::screenshot_window(desktop, window, panel);
    EXPECT_EQ(cv::norm(part, expected(cv::Rect(panel.x0(), panel.y0(), panel.width(), panel.height())),
                       cv::NORM_INF),
              0.0);
    EXPECT_THROW((void)window::screenshot_window(desktop, window, core::Region{{10, 10}, {10, 20}}),
                 std::invalid_argument);
    EXPECT_EQ(game.close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Win32Capture,
                         ::testing::Values(CaptureCase{{1920, 1080}}, CaptureCase{{2560, 1440}},
                                           CaptureCase{{1366, 768}}),
                         [](const auto& info) {
                             return std::to_string(info.param.size.width) + "x" +
                                    std::to_string(info.param.size.height);
                         });

// Physical client point at the centre of a UI rectangle.
core::Point centre(const sim::GameLayout& layout, const sim::UiRect& rect) {
    return {layout.to_physical((rect.x0 + rect.x1) / 2), layout.to_physical((rect.y0 + rect.y1) / 2)};
}

TEST(Win32Input, ClicksLandOnTheAimedCardAndButtons) {
    const core::Size size{1920, 1080};
    SimGameWindow game({.resolution = size, .seed = 8, .count = 90});
    Win32Desktop desktop;
    const window::WindowObject window{game.handle(), "Norvane"};
    const sim::GameLayout layout(size);
    desktop.set_foreground(game.handle());

    // Every card of the first row, then one of the second: each click selects exactly that essence.
    for (int column = 0; column < 9; ++column) {
        const auto p = centre(layout, layout.card_rect(column, sim::GameLayout::first_card_y));
        window::click_on_window(desktop, window, p.x, p.y);
        const auto state =
            game.state().wait_for([&](const nlohmann::json& s) { return s["selected_index"] == column; });
        ASSERT_FALSE(state.is_null()) << "column " << column << ": " << game.state().read()["selected_index"];
    }
    const double second_row_top = sim::GameLayout::first_card_y + sim::GameLayout::pitch_y;
    const auto p = centre(layout, layout.card_rect(3, second_row_top));
    window::click_on_window(desktop, window, p.x, p.y);
    auto state = game.state().wait_for([](const nlohmann::json& s) { return s["selected_index"] == 12; });
    ASSERT_FALSE(state.is_null());

    // The lock and deprecate buttons toggle the selected essence and nothing else.
    const bool locked = state["inventory"][12]["locked"];
    const auto lock = centre(layout, layout.lock_button());
    window::click_on_window(desktop, window, lock.x, lock.y);
    state = game.state().wait_for(
        [&](const nlohmann::json& s) { return s["inventory"][12]["locked"] != locked; });
    ASSERT_FALSE(state.is_null());
    const bool deprecated = state["inventory"][12]["deprecated"];
    const auto deprecate = centre(layout, layout.deprecate_button());
    window::click_on_window(desktop, window, deprecate.x, deprecate.y);
    state = game.state().wait_for(
        [&](const nlohmann::json& s) { return s["inventory"][12]["deprecated"] != deprecated; });
    ASSERT_FALSE(state.is_null());
    for (std::size_t i = 0; i < state["inventory"].size(); ++i) {
        if (i != 12) {
            EXPECT_EQ(state["inventory"][i], game.initial()["inventory"][i]) << "essence " << i;
        }
    }

    // A press and a release go down and come up at their own points, wherever the cursor was left.
    const core::Region client = window::detail::get_client_rect(desktop, window);
    const auto card = centre(layout, layout.card_rect(5, second_row_top));
    desktop.move_pointer({client.x0() + 40, client.y0() + 40});
    desktop.left_press({client.x0() + card.x, client.y0() + card.y});
    desktop.left_release({client.x0() + card.x, client.y0() + card.y});
    state = game.state().wait_for([](const nlohmann::json& s) { return s["selected_index"] == 14; });
    ASSERT_FALSE(state.is_null()) << game.state().read()["selected_index"];
    EXPECT_EQ(game.close(), 0);
}

struct DragCase {
    const char* name;
    int stop_after_step; // -1: the whole drag
    core::DragResult expected_result;
    int expected_rows;
};

class Win32Drag : public ::testing::TestWithParam<DragCase> {};

// The engines' page flip: a drag of exactly one page's travel scrolls exactly one page of rows; a
// drag stopped after three steps moves 153 px, under a row and a half, and settles on one row.
TEST_P(Win32Drag, APageDragScrollsExactlyThePageItCovers) {
    const DragCase c = GetParam();
    const core::Size size{1920, 1080};
    SimGameWindow game({.resolution = size, .seed = 9, .count = 135});
    Win32Desktop desktop;
    const window::WindowObject window{game.handle(), "Norvane"};
    desktop.set_foreground(game.handle());
    const core::Region client = window::detail::get_client_rect(desktop, window);

    // Each step puts the cursor exactly on its point. Under Wine the game's process replays the X
    // server's reports of the pointer late, which can put the cursor back where it was before the
    // drag or on a point the drag already passed; any other point is a fault. The press and the
    // release carry their own points, so the scroll below is exact regardless.
    POINT before{};
    GetCursorPos(&before);
    std::vector<core::Point> visited{{before.x, before.y}, {client.x0() + 750, client.y0() + 870}};
    const auto result = window::progressive_drag_on_window(
        desktop, window, 750, 870, 750, 50, 50, 820, [&](int index, int x, int y) {
            POINT cursor{};
            GetCursorPos(&cursor);
            const core::Point at{cursor.x, cursor.y};
            EXPECT_TRUE((at == core::Point{x, y}) ||
                        std::find(visited.begin(), visited.end(), at) != visited.end())
                << "step " << index << " aimed at " << x << "," << y << ", cursor at " << at.x << "," << at.y;
            visited.push_back({x, y});
            return index == c.stop_after_step;
        });
    EXPECT_EQ(result, c.expected_result);
    ASSERT_GE(visited.size(), 3U);
    EXPECT_EQ(visited[2], (core::Point{client.x0() + 750, client.y0() + 818}));
    const auto state = game.state().wait_for(
        [&](const nlohmann::json& s) { return s["grid"]["scroll_rows"] == c.expected_rows; });
    ASSERT_FALSE(state.is_null()) << game.state().read()["grid"].dump();
    EXPECT_EQ(state["selected_index"], game.initial()["selected_index"]) << "a drag is no click";
    EXPECT_EQ(game.close(), 0);
}

INSTANTIATE_TEST_SUITE_P(PageFlip, Win32Drag,
                         ::testing::Values(DragCase{"whole", -1, {820, false}, 5},
                                           DragCase{"stopped", 2, {153, true}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace gemsight::testing
