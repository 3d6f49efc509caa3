#include "preflight/list_position_check.hpp"

#include "core/in_memory_image_source.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "scanner/scrollbar_reading.hpp"
#include "sim/model/game_layout.hpp"
#include "sim/render/offline_renderer.hpp"
#include "unit/engines/engine_sim_fixture.hpp"
#include "window/scaling_image_source.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <vector>

namespace gemsight::preflight {
namespace {

// Where the list stands, as a share of its whole scroll range.
enum class Place { top, one_row, middle, bottom };

// How the capture reaches us: as drawn, noisy and re-encoded, or washed out (an SDR capture of an
// HDR desktop: blacks lifted above the bright threshold, range squeezed).
enum class Look { clean, rough, washed };

struct Scene {
    core::Size size;
    int count = 60;
    Place place = Place::top;
    Look look = Look::clean;
};

struct Truth {
    int scroll_rows = 0;
    int max_scroll_rows = 0;
};

struct Rendered {
    std::shared_ptr<window::ScalingImageSource> logical;
    std::shared_ptr<const layout::ResolutionProfile> profile;
    Truth truth;
};

Rendered render(const Scene& scene) {
    const tool::SimWorld& world = testing::sim_world();
    sim::InventoryOptions inventory;
    inventory.seed = 5;
    inventory.count = scene.count;
    sim::NorvaneGame game = sim::NorvaneGame::generate(world.sim_data, inventory);
    const sim::GameLayout layout(scene.size);
    Truth truth;
    truth.max_scroll_rows = game.max_scroll_rows(layout);
    switch (scene.place) {
    case Place::top:
        truth.scroll_rows = 0;
        break;
    case Place::one_row:
        truth.scroll_rows = std::min(1, truth.max_scroll_rows);
        break;
    case Place::middle:
        truth.scroll_rows = truth.max_scroll_rows / 2;
        break;
    case Place::bottom:
        truth.scroll_rows = truth.max_scroll_rows;
        break;
    }
    game.set_scroll_rows(truth.scroll_rows);
    sim::Degradation degradation;
    if (scene.look == Look::rough) {
        degradation.noise_sigma = 6.0;
        degradation.jpeg_quality = 60;
    }
    cv::Mat image = sim::render_offline(*world.renderer, game, scene.size, degradation).image.clone();
    if (scene.look == Look::washed) {
        image.convertTo(image, -1, 0.6, 90.0);
    }
    auto logical =
        std::make_shared<window::ScalingImageSource>(std::make_shared<core::InMemoryImageSource>(image));
    const core::Size size = logical->logical_size();
    return {logical, layout::build_resolution_profile(size.width, size.height), truth};
}

const std::vector<core::Size> SIZES = {{1920, 1080}, {1280, 720}, {1024, 768}, {2560, 1440}, {1680, 1050}};
const std::vector<int> COUNTS = {20, 60, 300, 1000};
const std::vector<Place> PLACES = {Place::top, Place::one_row, Place::middle, Place::bottom};

// The check against the game's own scroll position, over sizes, list lengths, places and a rough
// capture: at the top exactly when the game shows its first row.
TEST(ListPositionCheck, WarnsExactlyWhenTheGameIsScrolledAwayFromItsTop) {
    for (const Look look : {Look::clean, Look::rough, Look::washed}) {
        for (const core::Size size : SIZES) {
            for (const int count : COUNTS) {
                for (const Place place : PLACES) {
                    const Scene scene{size, count, place, look};
                    const Rendered rendered = render(scene);
                    SCOPED_TRACE(fmt::format("{}x{} {} essences, scrolled {} of {} rows{}", size.width,
                                             size.height, count, rendered.truth.scroll_rows,
                                             rendered.truth.max_scroll_rows,
                                             look == Look::clean   ? ""
                                             : look == Look::rough ? ", rough"
                                                                   : ", washed out"));
                    const CheckResult result = check_list_position(*rendered.logical, *rendered.profile);
                    EXPECT_EQ(result.id, "list_position");
                    ASSERT_FALSE(result.skipped) << result.to_json().dump();
                    if (rendered.truth.scroll_rows == 0) {
                        EXPECT_EQ(result.status, CheckStatus::ok) << result.to_json().dump();
                        EXPECT_EQ(result.reason, "ok");
                        EXPECT_FALSE(result.fix.has_value());
                    } else {
                        EXPECT_EQ(result.status, CheckStatus::warn) << result.to_json().dump();
                        EXPECT_EQ(result.reason, rendered.truth.scroll_rows == rendered.truth.max_scroll_rows
                                                     ? "at_bottom"
                                                     : "not_at_top");
                        ASSERT_TRUE(result.fix.has_value());
                        EXPECT_NE(result.fix->en.find("Scroll to top"), std::string::npos);
                        EXPECT_NE(result.fix->zh_cn.find("滚动到顶部"), std::string::npos);
                    }
                }
            }
        }
    }
}

// The reading's fractions against the game's truth: how much of the list a page shows, and how far
// it is scrolled.
TEST(ScrollbarReading, FractionsFollowTheGamesScrollPosition) {
    for (const core::Size size : SIZES) {
        for (const int count : {60, 300}) {
            for (const Place place : PLACES) {
                const Rendered rendered = render({size, count, place, Look::clean});
                SCOPED_TRACE(fmt::format("{}x{} {} essences, scrolled {} of {} rows", size.width, size.height,
                                         count, rendered.truth.scroll_rows, rendered.truth.max_scroll_rows));
                const scanner::ScrollbarReading reading =
                    scanner::read_scrollbar(*rendered.logical, *rendered.profile);
                ASSERT_TRUE(reading.thumb_seen);
                const int visible_rows = static_cast<int>(rendered.profile->essence_icon_y_list().size());
                const int total_rows = rendered.truth.max_scroll_rows + visible_rows;
                EXPECT_NEAR(*reading.visible_fraction(), static_cast<double>(visible_rows) / total_rows,
                            0.02);
                if (rendered.truth.max_scroll_rows == 0) {
                    EXPECT_TRUE(reading.whole_list_visible());
                    continue;
                }
                const double scrolled =
                    static_cast<double>(rendered.truth.scroll_rows) / rendered.truth.max_scroll_rows;
                EXPECT_NEAR(*reading.scrolled_fraction(), scrolled, 0.02);
            }
        }
    }
}

// Without a scrollbar to read (a blank capture) the check cannot tell and says so, without a warning.
TEST(ListPositionCheck, NoScrollbarIsSkippedNotWarned) {
    auto logical = std::make_shared<window::ScalingImageSource>(
        std::make_shared<core::InMemoryImageSource>(cv::Mat(1080, 1920, CV_8UC3, cv::Scalar(30, 30, 30))));
    const CheckResult result = check_list_position(*logical, *layout::build_resolution_profile(1920, 1080));
    EXPECT_TRUE(result.skipped);
    EXPECT_EQ(result.status, CheckStatus::ok);
    EXPECT_EQ(result.reason, "no_scrollbar");
}

} // namespace
} // namespace gemsight::preflight
