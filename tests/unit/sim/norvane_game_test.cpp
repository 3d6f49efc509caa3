#include "sim/model/norvane_game.hpp"

#include "sim_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace gemsight::sim {
namespace {

using testing::drag;
using testing::make_game;

// How Gemsight sees a window: logical size normalised to a height of 1080 (wide) or a width of
// 1920 (narrow), and logical clicks mapped back with ties to even. Written out here on purpose,
// so that the game's own layout is checked against the numbers Gemsight uses.
struct Viewer {
    core::Size physical;
    double scale = 1.0; // logical / physical
    int width = 0;
    int height = 0;

    explicit Viewer(core::Size size) : physical(size) {
        const double ratio = static_cast<double>(size.width) / size.height;
        scale = ratio >= 1920.0 / 1080.0 ? 1080.0 / size.height : 1920.0 / size.width;
        width = static_cast<int>(std::nearbyint(size.width * scale));
        height = static_cast<int>(std::nearbyint(size.height * scale));
    }
    [[nodiscard]] core::Point to_physical(int x, int y) const {
        return {static_cast<int>(std::nearbyint(x / scale)), static_cast<int>(std::nearbyint(y / scale))};
    }
    [[nodiscard]] int anchored(int x) const { return width - (1920 - x); }
    [[nodiscard]] int columns() const { return static_cast<int>(std::floor((width - 493) / 155.4)); }
    [[nodiscard]] int rows() const {
        return std::max(1, static_cast<int>(std::trunc((height - 120 - 130 - 145) / 155.1)) + 1);
    }
    [[nodiscard]] int column_x(int i) const {
        const double container = width - 455.0 - 38.0;
        const double first = std::nearbyint(38 + (container - columns() * 155.4) / 2);
        return static_cast<int>(std::nearbyint(first + 72 + i * 155.4));
    }
    [[nodiscard]] static int row_y(int j) { return static_cast<int>(std::nearbyint(130 + 72 + j * 155.1)); }
    [[nodiscard]] core::Point drag_start() const {
        return to_physical(750, static_cast<int>(std::nearbyint(870.0 * height / 1080)));
    }
    [[nodiscard]] core::Point drag_end() const {
        return to_physical(750, static_cast<int>(std::nearbyint(50.0 * height / 1080)));
    }
};

const core::Size window_sizes[] = {{1920, 1080}, {2560, 1440}, {3840, 2160}, {1280, 720},  {960, 540},
                                   {1366, 768},  {2560, 1080}, {3440, 1440}, {5120, 1440}, {1360, 768},
                                   {1919, 1080}, {1920, 1200}, {1680, 1050}, {1024, 768}};

class InputAtEveryWindowSize : public ::testing::TestWithParam<core::Size> {};

TEST_P(InputAtEveryWindowSize, GridMatchesTheClickPointsAndSelects) {
    const Viewer viewer(GetParam());
    const GameLayout layout(GetParam());
    ASSERT_EQ(layout.columns(), viewer.columns());
    ASSERT_EQ(layout.rows(), viewer.rows());

    NorvaneGame game = make_game(400);
    game.set_scroll_rows(2);
    for (int row = 0; row < viewer.rows(); ++row) {
        for (int column = 0; column < viewer.columns(); ++column) {
            game.click(viewer.to_physical(viewer.column_x(column), Viewer::row_y(row)), layout);
            ASSERT_EQ(game.selected(), (2 + row) * viewer.columns() + column)
                << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(game.scroll_rows(), 2) << "clicks never scroll";
}

TEST_P(InputAtEveryWindowSize, ButtonsToggleTheSelectedEssence) {
    const Viewer viewer(GetParam());
    const GameLayout layout(GetParam());
    NorvaneGame game = make_game(20);
    game.select(5);
    const Essence before = game.inventory()[5];
    const core::Point lock = viewer.to_physical(viewer.anchored(1839), 286);
    const core::Point deprecate = viewer.to_physical(viewer.anchored(1807), 284);

    game.click(lock, layout);
    EXPECT_EQ(game.inventory()[5].locked, !before.locked);
    EXPECT_EQ(game.inventory()[5].deprecated, before.deprecated);
    game.click(deprecate, layout);
    EXPECT_EQ(game.inventory()[5].deprecated, !before.deprecated);
    game.click(lock, layout);
    game.click(deprecate, layout);
    EXPECT_EQ(game.inventory()[5], before);
    EXPECT_EQ(game.selected(), 5);
}

TEST_P(InputAtEveryWindowSize, FullDragScrollsExactlyOnePage) {
    const Viewer viewer(GetParam());
    const GameLayout layout(GetParam());
    NorvaneGame game = make_game(600);
    for (int page = 1; page <= 2; ++page) {
        drag(game, layout, viewer.drag_start(), viewer.drag_end(), 16);
        EXPECT_EQ(game.scroll_rows(), page * viewer.rows());
        EXPECT_FALSE(game.dragging());
    }
}

INSTANTIATE_TEST_SUITE_P(ScalingTable, InputAtEveryWindowSize, ::testing::ValuesIn(window_sizes),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(NorvaneGameInput, DragScrollsInProportionAndSnapsToWholeRowsOnRelease) {
    const GameLayout layout({1920, 1080});
    struct Case {
        int travel;          // pointer travel upwards, pixels
        double live_rows;    // content offset while still held, in rows
        int rows_on_release; // after snapping
    };
    // One page (5 rows) per 820 pixels of travel: 164 pixels per row.
    const Case cases[] = {{164, 1.0, 1}, {229, 229 / 164.0, 1}, {240, 240 / 164.0, 1}, {262, 262 / 164.0, 2},
                          {328, 2.0, 2}, {600, 600 / 164.0, 4}, {-200, 0.0, 0}};
    for (const auto& c : cases) {
        NorvaneGame game = make_game(400);
        drag(game, layout, {750, 870}, {750, 870 - c.travel}, 8, false);
        EXPECT_NEAR(game.scroll_offset(layout) / GameLayout::pitch_y, c.live_rows, 1e-9) << c.travel;
        EXPECT_TRUE(game.dragging());
        game.release({750, 870 - c.travel}, layout);
        EXPECT_EQ(game.scroll_rows(), c.rows_on_release) << c.travel;
        EXPECT_DOUBLE_EQ(game.scroll_offset(layout), c.rows_on_release * GameLayout::pitch_y);
    }
}

TEST(NorvaneGameInput, ScrollingStopsAtTheBottom) {
    const GameLayout layout({1920, 1080});
    NorvaneGame game = make_game(60); // 7 rows of 9: two rows below the first page
    EXPECT_EQ(game.max_scroll_rows(layout), 2);
    EXPECT_FALSE(game.at_bottom(layout));
    drag(game, layout, {750, 870}, {750, 50}, 16, false);
    EXPECT_TRUE(game.at_bottom(layout)) << "the list stops while the button is still held";
    EXPECT_DOUBLE_EQ(game.scroll_offset(layout), 2 * GameLayout::pitch_y);
    game.release({750, 50}, layout);
    EXPECT_EQ(game.scroll_rows(), 2);
    drag(game, layout, {750, 870}, {750, 50}, 16);
    EXPECT_EQ(game.scroll_rows(), 2);

    // A list too short to scroll is at its bottom from the start.
    NorvaneGame short_list = make_game(30);
    EXPECT_TRUE(short_list.at_bottom(layout));
    drag(short_list, layout, {750, 870}, {750, 50}, 16);
    EXPECT_EQ(short_list.scroll_rows(), 0);
}

TEST(NorvaneGameInput, ClicksOnNothingChangeNothing) {
    const GameLayout layout({1920, 1080});
    NorvaneGame game = make_game(12); // row 1 holds three essences, the rest of it is empty slots
    game.select(4);
    const auto inventory = game.inventory();
    const core::Point nowhere[] = {
        {900, 820},   // an empty slot in the last row... below the list's end
        {590, 357},   // an empty slot right after the last essence (row 1, column 3)
        {201, 202},   // the gap between two cards
        {100, 40},    // the top bar
        {1700, 700},  // below the detail panel
        {1745, 1003}, // where the delivery list's refresh button would be
    };
    for (const auto& point : nowhere) {
        game.click(point, layout);
        EXPECT_EQ(game.selected(), 4) << point;
        EXPECT_EQ(game.inventory(), inventory) << point;
    }
    EXPECT_EQ(game.delivery().refresh_count(), 0);
    game.click({435, 357}, layout); // row 1, column 2: the twelfth essence
    EXPECT_EQ(game.selected(), 11);
}

TEST(NorvaneGameInput, RefreshButtonDealsNewJobsAndTheTicketComesOnTime) {
    const GameLayout layout({2560, 1080}); // the button keeps its distance from the right edge
    NorvaneGame game(testing::shared_data(), {}, DeliveryBoard(5, 3));
    game.set_screen(Screen::delivery);
    EXPECT_FALSE(game.selected().has_value());
    for (int refresh = 1; refresh <= 3; ++refresh) {
        const auto jobs_before = game.delivery().jobs();
        EXPECT_FALSE(game.delivery().has_ticket()) << refresh;
        game.click({1745 + 640, 1003}, layout);
        EXPECT_EQ(game.delivery().refresh_count(), refresh);
        const bool changed = std::any_of(jobs_before.begin(), jobs_before.end(), [&](const DeliveryJob& job) {
            const auto i = static_cast<std::size_t>(&job - jobs_before.data());
            return job.name != game.delivery().jobs()[i].name ||
                   job.rewards != game.delivery().jobs()[i].rewards;
        });
        EXPECT_TRUE(changed) << "rewards change on every refresh";
    }
    EXPECT_TRUE(game.delivery().has_ticket());
    game.click({1745, 1003}, layout); // the 1920-wide place is not the button at this width
    EXPECT_EQ(game.delivery().refresh_count(), 3);
    drag(game, layout, {750, 870}, {750, 50}, 16);
    EXPECT_EQ(game.scroll_rows(), 0) << "the job list is not the essence grid";
}

TEST(NorvaneGameInput, ScreenNamesAndSelectionBounds) {
    EXPECT_EQ(parse_screen("delivery"), Screen::delivery);
    EXPECT_THROW((void)parse_screen("inventory"), std::invalid_argument);
    NorvaneGame game = make_game(3);
    EXPECT_THROW(game.select(3), std::out_of_range);
    EXPECT_THROW(game.select(-1), std::out_of_range);
    EXPECT_EQ(game.selected(), 0);
    game.select(std::nullopt);
    EXPECT_EQ(game.selected_essence(), nullptr);
}

} // namespace
} // namespace gemsight::sim
