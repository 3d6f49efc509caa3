// `norvane-sim window` on a real X server: the window's size, title and hints, its answers to
// XTest clicks and drags, the state file, and a clean end on SIGTERM or SIGINT.
#include "live_game_fixture.hpp"

#include "platform/x11/x11_desktop.hpp"
#include "sim/model/game_layout.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <memory>

namespace gemsight::testing {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

std::string utf8_property(Display* display, Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        text.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return text;
}

// The decorations field of _MOTIF_WM_HINTS, or nothing when the property is absent.
std::optional<long> motif_decorations(Display* display, Window window) {
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<long> decorations;
    if (XGetWindowProperty(display, window, motif, 0, 5, False, motif, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && count >= 3) {
        decorations = reinterpret_cast<const long*>(data)[2];
    }
    if (data != nullptr) {
        XFree(data);
    }
    return decorations;
}

struct WindowCase {
    core::Size size;
    bool undecorated; // on the test script's 2600x1500 screen
};

class WindowShape : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowShape, HasTheExactClientSizeTitleAndHints) {
    GEMSIGHT_REQUIRE_DISPLAY();
    const WindowCase c = GetParam();
    SimWindow game({.resolution = c.size, .seed = 5, .count = 12});
    auto desktop = platform::x11::X11Desktop::open();
    ASSERT_NE(desktop, nullptr);
    const platform::WindowHandle handle = desktop->find_window("Norvane");
    ASSERT_NE(handle, 0u) << "a top-level window titled Norvane";
    const auto rect = desktop->get_client_rect(handle);
    EXPECT_EQ(rect.right - rect.left, c.size.width);
    EXPECT_EQ(rect.bottom - rect.top, c.size.height);
    // The whole client area is on the screen, so every capture sees the game.
    const auto origin = desktop->client_to_screen(handle, {0, 0});
    DisplayPtr display(XOpenDisplay(nullptr));
    ASSERT_NE(display, nullptr);
    const int screen = DefaultScreen(display.get());
    EXPECT_GE(origin.x, 0);
    EXPECT_GE(origin.y, 0);
    EXPECT_LE(origin.x + c.size.width, DisplayWidth(display.get(), screen));
    EXPECT_LE(origin.y + c.size.height, DisplayHeight(display.get(), screen));

    const auto window = static_cast<Window>(handle);
    EXPECT_EQ(utf8_property(display.get(), window, "_NET_WM_NAME"), "Norvane");
    char* name = nullptr;
    ASSERT_NE(XFetchName(display.get(), window, &name), 0);
    EXPECT_STREQ(name, "Norvane");
    XFree(name);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(display.get(), window, &hints, &supplied), 0);
    EXPECT_TRUE((hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0);
    EXPECT_EQ(hints.min_width, c.size.width);
    EXPECT_EQ(hints.max_width, c.size.width);
    EXPECT_EQ(hints.min_height, c.size.height);
    EXPECT_EQ(hints.max_height, c.size.height);
    const auto decorations = motif_decorations(display.get(), window);
    if (c.undecorated) {
        ASSERT_TRUE(decorations.has_value());
        EXPECT_EQ(*decorations, 0);
    } else {
        EXPECT_FALSE(decorations.has_value());
    }

    EXPECT_EQ(game.initial()["resolution"], nlohmann::json::array({c.size.width, c.size.height}));
    EXPECT_EQ(game.initial()["inventory"].size(), 12u);
    EXPECT_EQ(game.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowShape,
                         ::testing::Values(WindowCase{{1920, 1080}, false}, WindowCase{{2560, 1440}, true},
                                           WindowCase{{1280, 720}, false}));

// Physical client point at the centre of a UI rectangle.
core::Point centre(const sim::GameLayout& layout, const sim::UiRect& rect) {
    return {layout.to_physical((rect.x0 + rect.x1) / 2), layout.to_physical((rect.y0 + rect.y1) / 2)};
}

TEST(GameWindowInput, ClicksSelectAndToggleAndADragScrollsWholeRows) {
    GEMSIGHT_REQUIRE_DISPLAY();
    const core::Size size{1920, 1080};
    SimWindow game({.resolution = size, .seed = 8, .count = 90});
    auto desktop = platform::x11::X11Desktop::open();
    ASSERT_NE(desktop, nullptr);
    const platform::WindowHandle handle = desktop->find_window("Norvane");
    ASSERT_NE(handle, 0u);
    const sim::GameLayout layout(size);
    const auto screen_point = [&](core::Point client) { return desktop->client_to_screen(handle, client); };

    // A click on the fourth card of the second row selects essence 9 + 3.
    const double second_row_top = sim::GameLayout::first_card_y + sim::GameLayout::pitch_y;
    const auto p = screen_point(centre(layout, layout.card_rect(3, second_row_top)));
    desktop->left_click(p);
    auto state = game.state().wait_for([](const nlohmann::json& s) { return s["selected_index"] == 12; });
    ASSERT_FALSE(state.is_null()) << game.state().read().dump();

    // The lock and deprecate buttons toggle the selected essence, nothing else.
    const bool locked = state["inventory"][12]["locked"];
    const bool deprecated = state["inventory"][12]["deprecated"];
    desktop->left_click(screen_point(centre(layout, layout.lock_button())));
    state = game.state().wait_for(
        [&](const nlohmann::json& s) { return s["inventory"][12]["locked"] != locked; });
    ASSERT_FALSE(state.is_null());
    desktop->left_click(screen_point(centre(layout, layout.deprecate_button())));
    state = game.state().wait_for(
        [&](const nlohmann::json& s) { return s["inventory"][12]["deprecated"] != deprecated; });
    ASSERT_FALSE(state.is_null());
    for (std::size_t i = 0; i < state["inventory"].size(); ++i) {
        if (i != 12) {
            EXPECT_EQ(state["inventory"][i], game.initial()["inventory"][i]) << "essence " << i;
        }
    }

    // A held drag upwards by half a page's travel scrolls, and settles on whole rows on release;
    // a drag is no click, so the selection stays.
    const core::Point from{layout.to_physical(750), layout.to_physical(870)};
    const int travel = layout.to_physical(layout.page_drag_distance() * 0.5);
    desktop->move_pointer(screen_point(from));
    desktop->left_press(screen_point(from));
    for (int step = 1; step <= 8; ++step) {
        desktop->move_pointer(screen_point({from.x, from.y - travel * step / 8}));
    }
    desktop->left_release(screen_point({from.x, from.y - travel}));
    state = game.state().wait_for([](const nlohmann::json& s) { return s["grid"]["scroll_rows"] != 0; });
    ASSERT_FALSE(state.is_null());
    // Half a page of travel is 2.5 rows of content: the list rests on row 2 or 3, never in between.
    const int rows = state["grid"]["scroll_rows"];
    EXPECT_TRUE(rows == 2 || rows == 3) << rows;
    EXPECT_EQ(state["selected_index"], 12);

    EXPECT_EQ(game.stop(SIGTERM), 0);
}

struct StopCase {
    int signal_number;
    const char* name;
};

class GameWindowStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(GameWindowStop, EndsWithCodeZeroAndAFinalStateFile) {
    GEMSIGHT_REQUIRE_DISPLAY();
    SimWindow game({.resolution = {1280, 720}, .seed = 3, .count = 4});
    std::filesystem::remove(game.state().path());
    EXPECT_EQ(game.stop(GetParam().signal_number), 0) << game.process().error_output();
    const auto final_state = game.state().read();
    ASSERT_FALSE(final_state.is_null()) << "the state file is written again on exit";
    EXPECT_EQ(final_state, game.initial());
    // Nothing half-written is left beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(game.state().path().parent_path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, GameWindowStop,
                         ::testing::Values(StopCase{SIGTERM, "SIGTERM"}, StopCase{SIGINT, "SIGINT"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameWindowArguments, BadArgumentsAreRefusedWithoutAWindow) {
    const std::vector<std::vector<std::string>> cases = {
        {"window", "--seed", "1", "--count", "3"},
        {"window", "--resolution", "0x10", "--seed", "1", "--count", "3"},
        {"window", "--resolution", "640x480", "--seed", "1", "--count", "-2"},
        {"window", "--resolution", "640x480", "--seed", "1", "--count", "3", "--screen", "other"},
        {"window", "--resolution", "640x480", "--seed", "1", "--count", "3", "--bogus", "1"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv{norvane_sim_path()};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess process(argv);
        EXPECT_EQ(process.wait_exit(10s), 1) << args.back();
        EXPECT_NE(process.error_output().find("norvane-sim window: "), std::string::npos)
            << process.error_output();
    }
}

} // namespace
} // namespace gemsight::testing
