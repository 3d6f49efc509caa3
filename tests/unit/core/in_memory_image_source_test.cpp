#include "core/in_memory_image_source.hpp"

#include <gtest/gtest.h>

namespace gemsight::core {
namespace {

class CountingSource : public ImageSource {
public:
    cv::Mat screenshot(const std::optional<Region>&) override {
        ++captures;
        return cv::Mat(4, 6, CV_8UC3, cv::Scalar(1, 2, 3));
    }
    Size get_client_size() override { return {6, 4}; }
    int captures = 0;
};

TEST(InMemoryImageSource, CacheFromCapturesOnceAndCropsAreViews) {
    CountingSource live;
    auto cached = InMemoryImageSource::cache_from(live);
    const cv::Mat whole = cached.screenshot();
    const cv::Mat crop = cached.screenshot(Region{{1, 1}, {3, 2}});
    const cv::Mat again = cached.screenshot();
    EXPECT_EQ(live.captures, 1);
    EXPECT_EQ(whole.data, again.data);
    EXPECT_EQ(crop.data, whole.ptr(1, 1));
    EXPECT_EQ(crop.cols, 2);
    EXPECT_EQ(crop.rows, 1);
    EXPECT_EQ(cached.get_client_size(), (Size{6, 4}));
}

TEST(InMemoryImageSource, RegionsAreCutAtTheEdgesAndMayBeEmpty) {
    InMemoryImageSource source(cv::Mat(4, 6, CV_8UC3, cv::Scalar::all(0)));
    struct Case {
        Region region;
        int cols;
        int rows;
    };
    const Case cases[] = {
        {{{2, 2}, {2, 2}}, 0, 0},
        {{{4, 2}, {10, 10}}, 2, 2},
        {{{0, 0}, {6, 4}}, 6, 4},
    };
    for (const auto& c : cases) {
        const cv::Mat crop = source.screenshot(c.region);
        EXPECT_EQ(crop.cols, c.cols) << c.region;
        EXPECT_EQ(crop.rows, c.rows) << c.region;
    }
}

} // namespace
} // namespace gemsight::core
