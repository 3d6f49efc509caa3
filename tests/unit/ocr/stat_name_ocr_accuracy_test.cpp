// Reading stat names with the real OCR off the simulated game's panel, in its own look and in each
// shipped skin, at 1920x1080 and 2560x1440: checked against the names the game drew. Single crops may
// be read as nothing; after a group's vote every name is right (a name the data set lacks named
// nothing), so a calibration of any of these looks labels every stat it meets.
#include "recognition/ocr/stat_name_labeller.hpp"

#include "game_data/static_game_data.hpp"
#include "logging/log_core.hpp"
#include "recognition/ocr/text_reader_factory.hpp"
#include "stat_name_crops.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace gemsight::recognition::ocr {
namespace {

struct AccuracyCase {
    const char* skin; // empty: the game's own look
    core::Size window_size;
    // At least this share of the crops is named right before any vote.
    double min_right_share;
};

std::string case_name(const ::testing::TestParamInfo<AccuracyCase>& info) {
    const std::string skin = info.param.skin[0] != '\0' ? info.param.skin : "own_look";
    return skin + "_" + std::to_string(info.param.window_size.width) + "x" +
           std::to_string(info.param.window_size.height);
}

class StatNameOcrAccuracy : public ::testing::TestWithParam<AccuracyCase> {
protected:
    static void SetUpTestSuite() { logging::remove_default_sink(); }
};

TEST_P(StatNameOcrAccuracy, NamesRightOrNothingAndNeverWrongAfterTheVote) {
    const auto reader = prepare_text_reader();
    if (!reader) {
#ifdef GEMSIGHT_EXPECT_OCR
        FAIL()
            << "this build has Tesseract but no reader could be made (is tesseract-ocr-chi-sim installed?)";
#else
        GTEST_SKIP() << "this build has no OCR (libtesseract-dev and tesseract-ocr-chi-sim)";
#endif
    }
    const AccuracyCase& param = GetParam();
    const std::filesystem::path source(GEMSIGHT_SOURCE_DIR);
    const game_data::StaticGameData data(source / "resources" / "data" / "v2");
    const StatNameLabeller labeller(StatNameLabeller::stat_names(data), reader);

    testing::StatNameCropOptions options;
    if (param.skin[0] != '\0') {
        options.skin = source / "sim" / "skins" / (std::string(param.skin) + ".json");
    }
    options.window_size = param.window_size;
    options.essences = 60;
    options.unknown_stat_share = 0.15; // names from after a game update: never taken for a known one
    const auto crops = testing::cut_stat_name_crops(options);
    const testing::LabellingFigures figures = measure_labelling(labeller, crops);

    std::printf("%s: %d crops (%d distinct), %.1f ms per read\n", case_name({param, 0}).c_str(),
                figures.crops, figures.distinct, figures.read_ms_total / figures.distinct);
    std::printf("  before voting, per crop: %d right, %d wrong, %d unknown\n", figures.per_crop.right,
                figures.per_crop.wrong, figures.per_crop.unknown);
    std::printf("  after voting, per name: %d right, %d wrong, %d unknown\n", figures.per_group.right,
                figures.per_group.wrong, figures.per_group.unknown);
    for (const auto& mistake : figures.mistakes) {
        std::printf("    %s\n", mistake.c_str());
    }

    ASSERT_GT(figures.crops, 100);
    EXPECT_EQ(figures.per_group.wrong, 0) << "a group was named as a stat the game did not draw";
    EXPECT_GE(figures.per_crop.right, param.min_right_share * figures.per_crop.total());
    EXPECT_EQ(figures.per_group.right, figures.per_group.total()) << "a drawn name was left unnamed";
}

INSTANTIATE_TEST_SUITE_P(SkinsAndSizes, StatNameOcrAccuracy,
                         ::testing::Values(AccuracyCase{"", {1920, 1080}, 0.85},
                                           AccuracyCase{"", {2560, 1440}, 0.85},
                                           AccuracyCase{"noto_slate", {1920, 1080}, 0.85},
                                           AccuracyCase{"noto_slate", {2560, 1440}, 0.85},
                                           AccuracyCase{"uming_ink", {1920, 1080}, 0.85},
                                           AccuracyCase{"uming_ink", {2560, 1440}, 0.85}),
                         case_name);

} // namespace
} // namespace gemsight::recognition::ocr
