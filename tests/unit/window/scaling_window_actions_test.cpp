#include "window/scaling_window_actions.hpp"

#include "scaling_fakes.hpp"
#include "window/scaling_wrappers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace gemsight::window {
namespace {

using testing::DragCall;
using testing::FakeImageSource;
using testing::FakeWindowActions;

TEST(ScalingWindowActionsTest, ClicksLandOnPhysicalPixelsWithTiesToEven) {
    struct Case {
        double scale;
        core::Point logical;
        core::Point physical;
    };
    const Case cases[] = {
        {2.0, {901, 202}, {450, 101}}, // 450.5 goes to the even neighbour
        {2.0, {279, 357}, {140, 178}}, // 139.5 and 178.5
        {0.75, {1839, 286}, {2452, 381}},
        {1.0, {1807, 284}, {1807, 284}},
        {1920.0 / 1360.0, {1839, 286}, {1303, 203}},
    };
    for (const auto& c : cases) {
        auto fake = std::make_shared<FakeWindowActions>();
        ScalingWindowActions actions(fake, c.scale);
        actions.click(c.logical.x, c.logical.y);
        ASSERT_EQ(fake->clicks.size(), 1U);
        EXPECT_EQ(fake->clicks[0], c.physical) << "scale " << c.scale << " " << c.logical;
    }
}

TEST(ScalingWindowActionsTest, DragsAreConvertedBothWays) {
    struct Case {
        double scale;
        int step;
        double max_drag;
        int physical_distance;
        DragCall expected_call;
        int logical_distance;
    };
    const Case cases[] = {
        // 2560 x 1440: the full page drag, reported back as 1093 x 0.75 = 819.75 -> 820
        {0.75, 50, 820.0, 1093, {1000, 1160, 1000, 67, 67, 1093.0}, 820},
        // step 0 moves one physical pixel at a time; a cap of 0 stays "no cap"
        {0.75, 0, 0.0, 1093, {1000, 1160, 1000, 67, 1, 0.0}, 820},
        {1.0, 50, 820.0, 820, {750, 870, 750, 50, 50, 820.0}, 820},
        // a fractional cap is rounded after scaling: 410.5 / 2 = 205.25 -> 205
        {2.0, 50, 410.5, 205, {375, 435, 375, 25, 25, 205.0}, 410},
        // enlarging 3x: a 1-pixel logical step would round to 0 physical pixels; it stays 1
        {3.0, 1, 1.0, 1, {250, 290, 250, 17, 1, 1.0}, 3},
    };
    for (const auto& c : cases) {
        auto fake = std::make_shared<FakeWindowActions>();
        fake->drag_distance = c.physical_distance;
        ScalingWindowActions actions(fake, c.scale);
        const core::DragResult result = actions.progressive_drag(750, 870, 750, 50, c.step, c.max_drag);
        ASSERT_EQ(fake->drags.size(), 1U);
        const DragCall& call = fake->drags[0];
        const DragCall& want = c.expected_call;
        EXPECT_EQ(std::tie(call.start_x, call.start_y, call.end_x, call.end_y, call.step),
                  std::tie(want.start_x, want.start_y, want.end_x, want.end_y, want.step))
            << "scale " << c.scale;
        EXPECT_EQ(call.max_drag, want.max_drag) << "scale " << c.scale;
        EXPECT_EQ(result, (core::DragResult{c.logical_distance, false})) << "scale " << c.scale;
    }
}

TEST(ScalingWindowActionsTest, StepCallbackSeesThePhysicalDragAndCanStopIt) {
    auto fake = std::make_shared<FakeWindowActions>();
    fake->steps_to_report = 10;
    fake->drag_distance = 201;
    ScalingWindowActions actions(fake, 0.75);
    std::vector<std::tuple<int, int, int>> seen;
    const auto result = actions.progressive_drag(750, 870, 750, 50, 50, 820.0, [&seen](int i, int x, int y) {
        seen.emplace_back(i, x, y);
        return i == 2;
    });
    EXPECT_EQ(seen,
              (std::vector<std::tuple<int, int, int>>{{0, 1000, 1160}, {1, 1000, 1159}, {2, 1000, 1158}}));
    EXPECT_EQ(result, (core::DragResult{151, true})); // 201 x 0.75 = 150.75
}

TEST(ScalingWindowActionsTest, WindowQueriesAndWaitsPassThroughUnchanged) {
    auto fake = std::make_shared<FakeWindowActions>();
    ScalingWindowActions actions(fake, 0.5);
    EXPECT_TRUE(actions.target_exists());
    EXPECT_FALSE(actions.target_is_active());
    EXPECT_TRUE(actions.restore());
    EXPECT_FALSE(actions.activate());
    EXPECT_TRUE(actions.show());
    actions.wait(0.3);
    EXPECT_EQ(fake->waits, std::vector<double>{0.3});
    fake->exists = false;
    fake->active = true;
    EXPECT_FALSE(actions.target_exists());
    EXPECT_TRUE(actions.target_is_active());
}

TEST(ScalingWindowActionsTest, RefusesScaleFactorsThatAreNotFinitePositive) {
    const double bad[] = {0.0, -0.75, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    for (const double scale : bad) {
        try {
            ScalingWindowActions actions(std::make_shared<FakeWindowActions>(), scale);
            ADD_FAILURE() << scale;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "scale_factor must be a finite positive number");
        }
    }
}

TEST(CreateScalingWrappersTest, BothAdaptersShareOneMeasurement) {
    auto source = std::make_shared<FakeImageSource>(3440, 1440);
    auto fake_actions = std::make_shared<FakeWindowActions>();
    const auto [image_source, window_actions] = create_scaling_wrappers(source, fake_actions);
    EXPECT_EQ(source->size_queries, 1);
    EXPECT_EQ(image_source->logical_size(), (core::Size{2580, 1080}));
    EXPECT_EQ(window_actions->scale_factor(), image_source->scale_factor());
    window_actions->click(2479, 286);
    EXPECT_EQ(fake_actions->clicks, (std::vector<core::Point>{{3305, 381}}));
}

TEST(CreateScalingWrappersTest, MinimisedWindowBuildsNoAdapter) {
    auto source = std::make_shared<FakeImageSource>(0, 0);
    EXPECT_THROW((void)create_scaling_wrappers(source, std::make_shared<FakeWindowActions>()),
                 std::invalid_argument);
}

} // namespace
} // namespace gemsight::window
