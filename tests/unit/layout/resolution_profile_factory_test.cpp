#include "layout/resolution_profile_factory.hpp"

#include "layout/dynamic_resolution_profile.hpp"
#include "layout/logical_size.hpp"
#include "logging/log_core.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace gemsight::layout {
namespace {

// Collects the grid lines the profiles log while a test runs.
class GridLineSink : public logging::Sink {
public:
    void write(const logging::LogRecord& record) override {
        if (record.level == logging::LogLevel::INFO &&
            record.message.starts_with("DynamicResolutionProfile:")) {
            const std::lock_guard lock(mutex_);
            ++counts_[record.message];
        }
    }
    std::map<std::string, int> counts() {
        const std::lock_guard lock(mutex_);
        return counts_;
    }

private:
    std::mutex mutex_;
    std::map<std::string, int> counts_;
};

class ResolutionProfileFactoryTest : public testing::Test {
protected:
    void SetUp() override { sink_id_ = logging::log_core().add_sink(sink_, logging::LogLevel::TRACE); }
    void TearDown() override { logging::log_core().remove_sink(sink_id_); }

    std::shared_ptr<GridLineSink> sink_ = std::make_shared<GridLineSink>();
    logging::SinkId sink_id_ = 0;
};

TEST_F(ResolutionProfileFactoryTest, SameSizeGivesSameObjectAndOneLogLine) {
    ResolutionProfileFactory factory;
    const auto first = factory.get(2560, 1080);
    const auto second = factory.get(2560, 1080);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(sink_->counts(),
              (std::map<std::string, int>{{"DynamicResolutionProfile: 2560x1080, grid=13x5", 1}}));
}

TEST_F(ResolutionProfileFactoryTest, DropsTheLeastRecentlyUsedSizeAfterSixteenOthers) {
    ResolutionProfileFactory factory;
    const auto kept = factory.get(1920, 1080);
    const auto early = factory.get(2560, 1080);
    for (int i = 0; i < 15; ++i) {
        (void)factory.get(3000 + i, 1080);
        (void)factory.get(1920, 1080); // keeps 1920x1080 the most recently used
    }
    // 2560x1080 was pushed out by the 17th distinct size; 1920x1080 stayed in the memo.
    EXPECT_EQ(factory.get(1920, 1080).get(), kept.get());
    const auto rebuilt = factory.get(2560, 1080);
    EXPECT_NE(rebuilt.get(), early.get());
    EXPECT_EQ(sink_->counts()["DynamicResolutionProfile: 2560x1080, grid=13x5"], 2);
    EXPECT_EQ(sink_->counts()["DynamicResolutionProfile: 1920x1080, grid=9x5"], 1);
}

TEST_F(ResolutionProfileFactoryTest, RefusesNonPositiveSizesWithoutMemoisingThem) {
    ResolutionProfileFactory factory;
    const std::pair<std::pair<int, int>, std::string> cases[] = {
        {{0, 1080}, "Expected positive integers for width and height, got 0x1080"},
        {{1920, -1}, "Expected positive integers for width and height, got 1920x-1"},
        {{-3, 0}, "Expected positive integers for width and height, got -3x0"},
    };
    for (const auto& [size, message] : cases) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                (void)factory.get(size.first, size.second);
                ADD_FAILURE() << message;
            } catch (const std::invalid_argument& e) {
                EXPECT_EQ(e.what(), message);
            }
        }
    }
    EXPECT_TRUE(sink_->counts().empty());
}

TEST_F(ResolutionProfileFactoryTest, ConcurrentCallersBuildEachSizeOnce) {
    ResolutionProfileFactory factory;
    const std::vector<std::pair<int, int>> sizes = {{1920, 1080}, {2560, 1080}, {1920, 1440}, {3840, 1080}};
    constexpr int kThreads = 16;
    constexpr int kCallsPerThread = 200;
    std::vector<std::vector<const ResolutionProfile*>> seen(
        kThreads, std::vector<const ResolutionProfile*>(sizes.size()));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kCallsPerThread; ++i) {
                const std::size_t which = static_cast<std::size_t>(t + i) % sizes.size();
                seen[t][which] = factory.get(sizes[which].first, sizes[which].second).get();
            }
        });
    }
    go.store(true);
    for (auto& thread : threads) {
        thread.join();
    }
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        for (int t = 1; t < kThreads; ++t) {
            EXPECT_EQ(seen[t][s], seen[0][s]) << "size " << s << " thread " << t;
        }
    }
    const auto counts = sink_->counts();
    ASSERT_EQ(counts.size(), sizes.size());
    for (const auto& [line, count] : counts) {
        EXPECT_EQ(count, 1) << line;
    }
}

TEST(BuildResolutionProfileTest, ReturnsTheDynamicLayoutEvenAt1920x1080) {
    const auto profile = build_resolution_profile(1920, 1080);
    ASSERT_NE(dynamic_cast<const DynamicResolutionProfile*>(profile.get()), nullptr);
    EXPECT_EQ(profile->essence_icon_x_list()[0], 124);
    EXPECT_EQ(profile->essence_icon_x_list()[1], 279);
    EXPECT_EQ(profile->LOCK_BUTTON_POS(), (core::Point{1839, 286}));
    EXPECT_EQ(build_resolution_profile(1920, 1080).get(), profile.get());
    EXPECT_THROW((void)build_resolution_profile(0, 1080), std::invalid_argument);
}

// Whatever the window size, the layout for its logical size keeps every point and region on screen.
TEST(BuildResolutionProfileTest, LayoutsForScaledWindowSizesStayInsideTheLogicalFrame) {
    const std::pair<int, int> physical_sizes[] = {{1920, 1080}, {2560, 1440}, {3840, 2160}, {1280, 720},
                                                  {1366, 768},  {2560, 1080}, {3440, 1440}, {5120, 1440},
                                                  {1360, 768},  {1919, 1080}, {1920, 1200}, {1024, 768}};
    for (const auto& [physical_width, physical_height] : physical_sizes) {
        const LogicalSize logical = compute_logical_size(physical_width, physical_height);
        const auto profile = build_resolution_profile(logical.width, logical.height);
        const auto on_screen = [&logical](core::Point p) {
            return p.x >= 0 && p.x < logical.width && p.y >= 0 && p.y < logical.height;
        };
        for (const auto& member : describe(*profile)) {
            const std::string where = std::to_string(physical_width) + "x" + std::to_string(physical_height) +
                                      " " + std::string(member.name);
            if (const auto* point = std::get_if<core::Point>(&member.value)) {
                EXPECT_TRUE(on_screen(*point)) << where;
            } else if (const auto* region = std::get_if<core::Region>(&member.value)) {
                EXPECT_FALSE(region->empty()) << where;
                EXPECT_TRUE(on_screen(region->p0)) << where;
                EXPECT_TRUE(region->x1() <= logical.width && region->y1() <= logical.height) << where;
            } else if (const auto* grid = std::get_if<PointGrid>(&member.value)) {
                for (const auto& row : *grid) {
                    for (const auto& p : row) {
                        EXPECT_TRUE(on_screen(p)) << where;
                    }
                }
            }
        }
        const auto xs = profile->essence_icon_x_list();
        const auto ys = profile->essence_icon_y_list();
        ASSERT_GE(xs.size(), 9U) << physical_width << "x" << physical_height;
        ASSERT_GE(ys.size(), 5U) << physical_width << "x" << physical_height;
        // The last grid column stays left of the right-hand panel.
        EXPECT_LT(xs.back() + 72, profile->AREA().x0()) << physical_width << "x" << physical_height;
        EXPECT_TRUE(on_screen({xs.back(), ys.back()})) << physical_width << "x" << physical_height;
    }
}

} // namespace
} // namespace gemsight::layout
