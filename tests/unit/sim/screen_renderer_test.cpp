#include "sim/render/screen_renderer.hpp"

#include "recognition_view.hpp"
#include "sim/model/truth.hpp"
#include "sim_test_support.hpp"

#include <gtest/gtest.h>

#include <array>

namespace gemsight::sim {
namespace {

using testing::LogicalFrame;
using testing::make_game;

const core::Size window_sizes[] = {{1920, 1080}, {2560, 1440}, {3840, 2160}, {1280, 720},  {960, 540},
                                   {1366, 768},  {2560, 1080}, {3440, 1440}, {5120, 1440}, {1360, 768},
                                   {1919, 1080}, {1920, 1200}, {1680, 1050}, {1024, 768}};

ScreenRenderer& renderer() {
    static ScreenRenderer shared;
    return shared;
}

// The probe of the page-flipping scanner: a bright pixel (all channels > 100) near the point.
bool probe_lit(const LogicalFrame& frame) {
    const int y = static_cast<int>(std::nearbyint(950.0 * frame.height / 1080));
    const int radius = std::max(1, static_cast<int>(std::nearbyint(2.0 * frame.height / 1080)));
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const auto p = frame.image.at<cv::Vec3b>(y + dy, 1453 + dx);
            if (p[0] > 100 && p[1] > 100 && p[2] > 100) {
                return true;
            }
        }
    }
    return false;
}

class FrameAtEveryWindowSize : public ::testing::TestWithParam<core::Size> {};

TEST_P(FrameAtEveryWindowSize, ScrollbarLightsTheProbeOnlyAtTheBottom) {
    const core::Size size = GetParam();
    const GameLayout layout(size);
    NorvaneGame game = make_game(layout.columns() * (layout.rows() + 30));
    const int bottom = game.max_scroll_rows(layout);
    for (const int rows : {0, 1, bottom / 2, bottom - 1}) {
        game.set_scroll_rows(rows);
        EXPECT_FALSE(probe_lit(LogicalFrame(renderer().render(game, size))))
            << "scrolled " << rows << " rows";
    }
    // Nearly there during a drag: the thumb still keeps clear of the end stop.
    game.set_scroll_rows(bottom - 1);
    const core::Point start = testing::physical(layout, 750, 870.0 * layout.height() / 1080);
    const int almost = static_cast<int>(0.9 * layout.page_drag_distance() / layout.rows() * layout.unit());
    testing::drag(game, layout, start, {start.x, start.y - almost}, 4, false);
    EXPECT_FALSE(game.at_bottom(layout));
    EXPECT_FALSE(probe_lit(LogicalFrame(renderer().render(game, size)))) << "0.9 rows before the bottom";
    game.release({start.x, start.y - almost}, layout);

    game.set_scroll_rows(bottom);
    EXPECT_TRUE(probe_lit(LogicalFrame(renderer().render(game, size)))) << "at the bottom";
    NorvaneGame short_list = make_game(layout.columns() * layout.rows() - 1);
    EXPECT_TRUE(probe_lit(LogicalFrame(renderer().render(short_list, size)))) << "a list too short to scroll";
}

TEST_P(FrameAtEveryWindowSize, PanelReadsBackAsTheSelectedEssence) {
    const core::Size size = GetParam();
    std::map<std::string, cv::Mat> stat_templates;
    for (const auto& stat : testing::shared_data()->stats()) {
        stat_templates[stat.id] = testing::load_template("generated/" + stat.id + ".png");
    }
    const std::map<std::string, cv::Mat> lock_templates = {
        {"locked", testing::load_template("screenshot/已锁定.png")},
        {"unlocked", testing::load_template("screenshot/未锁定.png")}};
    const std::map<std::string, cv::Mat> deprecate_templates = {
        {"deprecated", testing::load_template("screenshot/已弃用.png")},
        {"kept", testing::load_template("screenshot/未弃用.png")}};
    const std::array<int, 3> stat_y = {358, 416, 468};

    NorvaneGame game = make_game(40, static_cast<std::uint64_t>(size.width) * 7 + size.height);
    for (int index = 0; index < 40; index += 3) {
        game.select(index);
        const Essence& truth = *game.selected_essence();
        const LogicalFrame frame(renderer().render(game, size));
        for (std::size_t row = 0; row < 3; ++row) {
            const auto [label, score] = testing::best_match(
                frame.crop(1508, stat_y[row], 1700, stat_y[row] + 32, true), stat_templates);
            if (truth.stats[row]) {
                EXPECT_EQ(label, *truth.stats[row]) << "essence " << index << " row " << row;
                EXPECT_GE(score, 0.75) << "essence " << index << " row " << row;
            } else {
                EXPECT_LT(score, 0.5)
                    << "empty row " << row << " of essence " << index << " read as " << label;
            }
            int level = 0;
            while (level < 6 && testing::bright_square(frame.image, frame.anchored(1503 + 17 * level),
                                                       395 + 56 * static_cast<int>(row), 2, 200.0)) {
                ++level;
            }
            EXPECT_EQ(level, truth.levels[row].value_or(0)) << "essence " << index << " row " << row;
        }
        EXPECT_EQ(testing::rarity_from_hue(testing::mean_hue(frame.crop(1468, 78, 1472, 82, true))),
                  rarity_label(truth.rarity))
            << "essence " << index;
        const auto lock = testing::best_match(frame.crop(1825, 270, 1857, 302, true), lock_templates);
        EXPECT_EQ(lock.first, truth.locked ? "locked" : "unlocked") << "essence " << index;
        EXPECT_GE(lock.second, 0.75);
        const auto deprecate =
            testing::best_match(frame.crop(1790, 270, 1823, 302, true), deprecate_templates);
        EXPECT_EQ(deprecate.first, truth.deprecated ? "deprecated" : "kept") << "essence " << index;
        EXPECT_GE(deprecate.second, 0.75);
    }
}

TEST_P(FrameAtEveryWindowSize, SceneTabsIdentifyTheirScreenOnly) {
    const core::Size size = GetParam();
    const cv::Mat essence_tab = testing::load_template("screenshot/武器基质.png");
    const cv::Mat delivery_tab = testing::load_template("screenshot/运送委托列表_已激活.png");
    NorvaneGame game = make_game(50);
    for (const Screen screen : {Screen::essence, Screen::delivery, Screen::other}) {
        game.set_screen(screen);
        const LogicalFrame frame(renderer().render(game, size));
        const double essence_score = testing::match_score(frame.crop(38, 66, 143, 106, false), essence_tab);
        const double delivery_score =
            testing::match_score(frame.crop(340, 68, 702, 208, false), delivery_tab);
        EXPECT_EQ(essence_score >= 0.8, screen == Screen::essence)
            << to_string(screen) << " " << essence_score;
        EXPECT_EQ(delivery_score >= 0.8, screen == Screen::delivery)
            << to_string(screen) << " " << delivery_score;
    }
}

INSTANTIATE_TEST_SUITE_P(ScalingTable, FrameAtEveryWindowSize, ::testing::ValuesIn(window_sizes),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(ScreenRenderer, TicketShowsInTheRewardColumnOnlyWhenDealt) {
    const cv::Mat ticket = testing::load_template("screenshot/抢单报酬_武陵调度券.png");
    for (const core::Size size : {core::Size{1920, 1080}, core::Size{2560, 1440}, core::Size{1280, 720}}) {
        NorvaneGame game(testing::shared_data(), {}, DeliveryBoard(11, 4));
        game.set_screen(Screen::delivery);
        for (int refresh = 0; refresh <= 6; ++refresh) {
            const LogicalFrame frame(renderer().render(game, size));
            const double score = testing::match_score(frame.crop(1251, 252, 1413, 989, true), ticket);
            EXPECT_EQ(score >= 0.8, game.delivery().has_ticket())
                << size.width << "x" << size.height << " refresh " << refresh << " score " << score;
            const GameLayout layout(size);
            const UiRect button = layout.refresh_button();
            game.click(testing::physical(layout, (button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2),
                       layout);
        }
    }
}

TEST(ScreenRenderer, EmptySlotsHaveNoCardAndTheSizeIsThePhysicalSize) {
    const core::Size size{1280, 720};
    NorvaneGame game = make_game(10);
    const cv::Mat frame = renderer().render(game, size);
    ASSERT_EQ(frame.cols, 1280);
    ASSERT_EQ(frame.rows, 720);
    ASSERT_EQ(frame.type(), CV_8UC3);
    const LogicalFrame logical(frame);
    // Row 1 holds one essence; the slot after it shows the bare grid container.
    const cv::Mat slot = logical.image(cv::Rect(279 - 60, 357 - 60, 120, 120));
    cv::Mat mean, deviation;
    cv::meanStdDev(slot, mean, deviation);
    EXPECT_LT(deviation.at<double>(0) + deviation.at<double>(1) + deviation.at<double>(2), 3.0);
    EXPECT_THROW((void)renderer().render(game, {0, 720}), std::invalid_argument);
}

} // namespace
} // namespace gemsight::sim
