// The grid scanner's pure pieces: the per-weapon summary's order and lines, and telling an empty
// inventory slot from a card.
#include "scanner/scanner_engine.hpp"

#include "engine_sim_fixture.hpp"
#include "unit/scanner/static_data_fixture.hpp"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace gemsight::scanner {
namespace {

TEST(WeaponSummary, RarityHighToLowThenIdWithUnknownWeaponsLast) {
    const testing::SmallStaticData data;
    tool::ScopedLogCapture capture;
    log_weapon_summary({{"ZZ", 1}, {"W2", 4}, {"W1", 2}, {"W3", 1}, {"AA", 3}}, 11, data.data());
    EXPECT_EQ(capture.log().texts(), (std::vector<std::string>{
                                         "武器基质数量统计：",
                                         "  晨星（6★ 单手剑）: 2 个基质",
                                         "  暮光（5★ 法杖）: 4 个基质",
                                         "  孤影（4★ 单手剑）: 1 个基质",
                                         "  AA: 3 个基质",
                                         "  ZZ: 1 个基质",
                                     }));
}

TEST(WeaponSummary, NoCountsGiveOneLineOnlyWhenEssencesWereJudged) {
    const testing::SmallStaticData data;
    {
        tool::ScopedLogCapture capture;
        log_weapon_summary({}, 3, data.data());
        EXPECT_EQ(capture.log().texts(), std::vector<std::string>{"没有匹配到任何非垃圾武器。"});
    }
    tool::ScopedLogCapture capture;
    log_weapon_summary({}, 0, data.data());
    EXPECT_TRUE(capture.log().texts().empty());
}

TEST(EmptySlot, OnlyAPlainPatchCountsAsEmpty) {
    cv::Mat frame(400, 400, CV_8UC3, cv::Scalar(52, 47, 44));
    // A card: its own fill with a picture in the middle.
    cv::rectangle(frame, cv::Rect(200, 100, 145, 145), cv::Scalar(70, 64, 60), cv::FILLED);
    cv::circle(frame, cv::Point(272, 166), 36, cv::Scalar(90, 200, 240), cv::FILLED);
    cv::Mat noisy = frame.clone();
    cv::Mat noise(noisy.size(), CV_8UC3);
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(12));
    noisy += noise;

    const struct {
        const char* name;
        const cv::Mat* frame;
        cv::Point at;
        bool empty;
    } cases[] = {
        {"plain container", &frame, {100, 100}, true},
        {"card", &frame, {272, 172}, false},
        {"too close to the edge to judge", &frame, {10, 100}, false},
        {"noisy container is in doubt", &noisy, {100, 100}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_empty_slot(*c.frame, c.at.x, c.at.y), c.empty) << c.name;
    }
    EXPECT_FALSE(is_empty_slot(cv::Mat(), 10, 10)) << "no frame: treat as a card";
}

} // namespace
} // namespace gemsight::scanner
