// A scan of the simulated game drawn in a skin whose stat names the shipped templates partly cannot
// read, with some names the data set does not have: each row with a name no template matched carries
// what the OCR reads there (the stat the game drew, or nothing known), and the scan clicks exactly as
// the same scan without any OCR.
#include "recognition/ocr/text_reader_factory.hpp"
#include "scan_truth.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace gemsight::testing {
namespace {

struct HintCase {
    const char* skin;
    core::Size size;
};

std::string case_name(const ::testing::TestParamInfo<HintCase>& info) {
    return std::string(info.param.skin) + "_" + std::to_string(info.param.size.width) + "x" +
           std::to_string(info.param.size.height);
}

// The name the game drew in a row: the data set's name of its stat, or the unknown name itself.
std::pair<std::string, bool> drawn_name(const sim::Essence& essence, int row) {
    const auto& stat = essence.stats[static_cast<std::size_t>(row)];
    if (!stat) {
        return {"", false};
    }
    const auto known = sim_world().static_game_data->get_stat(*stat);
    return known ? std::pair{known->name, true} : std::pair{*stat, false};
}

class StatNameHintScan : public ::testing::TestWithParam<HintCase> {};

TEST_P(StatNameHintScan, HintsNameTheDrawnStatsAndChangeNoClick) {
    if (!recognition::ocr::prepare_text_reader()) {
        GTEST_SKIP() << "this build or machine has no OCR (libtesseract-dev and tesseract-ocr-chi-sim)";
    }
    tool::SimSessionOptions options;
    options.resolution = GetParam().size;
    options.seed = 41;
    options.count = 30;
    options.unknown_stat = 0.15;
    options.skin = std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins" /
                   (std::string(GetParam().skin) + ".json");

    const ScanResult hinted = run_scan(options);
    tool::SimWorld without_ocr = sim_world();
    without_ocr.ctx.stat_name_hinter = nullptr;
    const ScanResult plain = run_scan(options, {}, without_ocr);

    // The hints change nothing the scan does.
    expect_no_wrong_click(hinted);
    ASSERT_EQ(hinted.clicks.size(), plain.clicks.size());
    for (std::size_t i = 0; i < hinted.clicks.size(); ++i) {
        EXPECT_EQ(hinted.clicks[i].essence, plain.clicks[i].essence) << "click " << i;
        EXPECT_EQ(hinted.clicks[i].lock, plain.clicks[i].lock) << "click " << i;
    }
    EXPECT_TRUE(hinted.final_inventory == plain.final_inventory);
    EXPECT_EQ(hinted.total, plain.total);
    EXPECT_EQ(hinted.skipped, plain.skipped);
    ASSERT_EQ(hinted.events.size(), plain.events.size());
    for (std::size_t i = 0; i < hinted.events.size(); ++i) {
        EXPECT_EQ(hinted.events[i].quality, plain.events[i].quality) << "event " << i;
        EXPECT_EQ(hinted.events[i].skip_reason, plain.events[i].skip_reason) << "event " << i;
        EXPECT_EQ(hinted.events[i].actions, plain.events[i].actions) << "event " << i;
        EXPECT_TRUE(plain.events[i].stat_hints.empty()) << "event " << i;
    }

    // Each hint is on a row of an essence skipped as unreadable, and names the stat the game drew there,
    // or no known stat: never another one. A name the data set lacks is never taken for one.
    ASSERT_EQ(hinted.event_essences.size(), hinted.events.size());
    int hints = 0;
    int named_right = 0;
    int unknown_names = 0;
    for (std::size_t i = 0; i < hinted.events.size(); ++i) {
        const core::EssenceEvent& event = hinted.events[i];
        ASSERT_GE(hinted.event_essences[i], 0);
        const sim::Essence& truth = hinted.initial[static_cast<std::size_t>(hinted.event_essences[i])];
        for (const core::StatNameHint& hint : event.stat_hints) {
            ++hints;
            ASSERT_GE(hint.row, 0);
            ASSERT_LT(hint.row, 3);
            const auto [name, known] = drawn_name(truth, hint.row);
            ASSERT_FALSE(name.empty()) << "a hint on an empty row";
            EXPECT_EQ(event.skip_reason, "unreadable");
            EXPECT_FALSE(hint.text_read.empty());
            if (!known) {
                ++unknown_names;
                EXPECT_FALSE(hint.stat_name) << name << " taken for " << *hint.stat_name;
            } else if (hint.stat_name) {
                EXPECT_EQ(*hint.stat_name, name) << "read '" << hint.text_read << "'";
                named_right += *hint.stat_name == name ? 1 : 0;
            }
        }
    }
    std::printf("%s: %d hints (%d naming the drawn stat, %d on names the data set lacks), %zu clicks\n",
                case_name({GetParam(), 0}).c_str(), hints, named_right, unknown_names, hinted.clicks.size());
    EXPECT_GT(unknown_names, 0);
    // OCR is imperfect: most hints on known names name them, the rest name nothing.
    EXPECT_GE(named_right * 10, (hints - unknown_names) * 8);
    EXPECT_GT(named_right, 0);
    // The log says it too, in both languages.
    bool logged = false;
    for (const std::string& line : hinted.log) {
        logged = logged || (line.find("看起来像「") != std::string::npos &&
                            line.find(": calibrate on the Calibration page") != std::string::npos);
    }
    EXPECT_TRUE(logged);
}

const HintCase noto_cases[] = {{"noto_slate", {1920, 1080}}, {"noto_slate", {2560, 1440}}};
INSTANTIATE_TEST_SUITE_P(NotoSlate, StatNameHintScan, ::testing::ValuesIn(noto_cases), case_name);

} // namespace
} // namespace gemsight::testing
