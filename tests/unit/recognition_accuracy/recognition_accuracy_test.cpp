// Recognition accuracy on the simulated game's offline renders across every window size we scale from.
#include "scanner/recognition_pass.hpp"

#include "core/in_memory_image_source.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "logging/log_core.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/render/offline_renderer.hpp"
#include "window/scaling_image_source.hpp"
#include "wiring/recognition_providers.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace gemsight::scanner {
namespace {

using core::AbandonStatusLabel;
using core::LockStatusLabel;

// Physical client sizes of both scaling branches, odd ones included.
const std::vector<core::Size> WINDOW_SIZES = {
    {1920, 1080}, {2560, 1440}, {3840, 2160}, {1280, 720},  {960, 540},   {1366, 768},  {2560, 1080},
    {3440, 1440}, {5120, 1440}, {1360, 768},  {1919, 1080}, {1920, 1200}, {1680, 1050}, {1024, 768},
};

struct Reading {
    bool scene_ok = false;
    EssenceData data;
};

Reading read_frame(const cv::Mat& frame, const ScannerContext& ctx) {
    auto physical = std::make_shared<core::InMemoryImageSource>(frame);
    window::ScalingImageSource scaling(physical);
    const auto logical = scaling.logical_size();
    const auto profile = layout::build_resolution_profile(logical.width, logical.height);
    auto cached = core::InMemoryImageSource::cache_from(scaling);
    Reading reading;
    reading.scene_ok = check_scene(cached, ctx, *profile);
    if (reading.scene_ok) {
        reading.data = recognize_essence(cached, ctx, *profile);
    }
    return reading;
}

// Per-field outcome counts: right, unknown (absent or a MAYBE member) and wrong.
struct Tally {
    int right = 0;
    int unknown = 0;
    int wrong = 0;
    void add(bool is_unknown, bool is_right) { (is_unknown ? unknown : is_right ? right : wrong) += 1; }
    [[nodiscard]] std::string rates(int total) const {
        std::ostringstream out;
        out.precision(2);
        out << std::fixed << 100.0 * right / total << "% right, " << 100.0 * unknown / total << "% unknown, "
            << 100.0 * wrong / total << "% wrong";
        return out.str();
    }
};

struct Tallies {
    Tally stats, levels, rarity, lock, deprecate;
    int frames = 0;
    int scene_failures = 0;
    std::vector<std::string> wrong_examples;
};

void compare(const sim::Essence& truth, const Reading& reading, const std::string& where, Tallies& tallies) {
    ++tallies.frames;
    if (!reading.scene_ok) {
        ++tallies.scene_failures;
        if (tallies.wrong_examples.size() < 5) {
            tallies.wrong_examples.push_back(where + ": scene check failed");
        }
        return;
    }
    const auto& got = reading.data;
    const auto note = [&](const std::string& field, bool wrong) {
        if (wrong && tallies.wrong_examples.size() < 20) {
            tallies.wrong_examples.push_back(where + ": " + field);
        }
    };
    for (std::size_t row = 0; row < 3; ++row) {
        const bool stat_unknown = !got.stats[row] && truth.stats[row];
        const bool stat_right = got.stats[row] == truth.stats[row];
        tallies.stats.add(stat_unknown, stat_right);
        note("stat " + std::to_string(row) + " read " + got.stats[row].value_or("none") + " instead of " +
                 truth.stats[row].value_or("none"),
             !stat_unknown && !stat_right);
        const bool level_unknown = !got.levels[row] && truth.levels[row];
        const bool level_right = got.levels[row] == truth.levels[row];
        tallies.levels.add(level_unknown, level_right);
        note("level " + std::to_string(row) + " read " + std::to_string(got.levels[row].value_or(0)) +
                 " instead of " + std::to_string(truth.levels[row].value_or(0)),
             !level_unknown && !level_right);
    }
    const bool rarity_right = core::to_string(got.rarity) == sim::rarity_label(truth.rarity);
    tallies.rarity.add(false, rarity_right);
    note("rarity read " + std::string(core::to_string(got.rarity)), !rarity_right);

    const bool lock_unknown = got.lock_label == LockStatusLabel::MAYBE_LOCKED;
    const bool lock_right =
        got.lock_label == (truth.locked ? LockStatusLabel::LOCKED : LockStatusLabel::NOT_LOCKED);
    tallies.lock.add(lock_unknown, lock_right);
    note("lock read " + std::string(core::to_string(got.lock_label)), !lock_unknown && !lock_right);

    const bool deprecate_unknown = got.abandon_label == AbandonStatusLabel::MAYBE_ABANDONED;
    const bool deprecate_right = got.abandon_label == (truth.deprecated ? AbandonStatusLabel::ABANDONED
                                                                        : AbandonStatusLabel::NOT_ABANDONED);
    tallies.deprecate.add(deprecate_unknown, deprecate_right);
    note("deprecate read " + std::string(core::to_string(got.abandon_label)),
         !deprecate_unknown && !deprecate_right);
}

void report(const std::string& title, const Tallies& t) {
    const int rows = t.frames * 3;
    std::cout << title << ": " << t.frames << " frames, " << t.scene_failures << " scene failures\n"
              << "  stats:     " << t.stats.rates(rows) << "\n"
              << "  levels:    " << t.levels.rates(rows) << "\n"
              << "  rarity:    " << t.rarity.rates(t.frames) << "\n"
              << "  lock:      " << t.lock.rates(t.frames) << "\n"
              << "  deprecate: " << t.deprecate.rates(t.frames) << "\n";
    for (const auto& example : t.wrong_examples) {
        std::cout << "  not right: " << example << "\n";
    }
}

class RecognitionAccuracy : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Thousands of recognitions would otherwise each print their result line.
        logging::remove_default_sink();
        data_ =
            std::make_shared<const sim::SimGameData>(sim::SimGameData::load(wiring::static_game_data_dir()));
    }

    // Renders every essence of a seeded inventory, selected in turn, at one window size.
    template <typename Visit>
    static void for_each_render(core::Size size, int count, std::uint64_t seed,
                                const sim::Degradation& degradation, Visit visit) {
        auto game = sim::NorvaneGame::generate(data_, {.count = count, .seed = seed});
        for (int i = 0; i < count; ++i) {
            game.select(i);
            visit(game.inventory()[static_cast<std::size_t>(i)],
                  sim::render_offline(game, size, degradation).image);
        }
    }

    static std::string where(core::Size size, int index) {
        return std::to_string(size.width) + "x" + std::to_string(size.height) + " #" + std::to_string(index);
    }

    static inline std::shared_ptr<const sim::SimGameData> data_;
};

TEST_F(RecognitionAccuracy, CleanRendersAtEveryWindowSizeGiveExactlyTheTruth) {
    const ScannerContext ctx = wiring::get_scanner_context_dep();
    constexpr int PER_SIZE = 145; // 14 sizes: 2,030 essences
    Tallies tallies;
    for (std::size_t s = 0; s < WINDOW_SIZES.size(); ++s) {
        int index = 0;
        for_each_render(WINDOW_SIZES[s], PER_SIZE, 1000 + s, {},
                        [&](const sim::Essence& truth, const cv::Mat& frame) {
                            compare(truth, read_frame(frame, ctx), where(WINDOW_SIZES[s], index++), tallies);
                        });
    }
    report("clean renders", tallies);
    EXPECT_GE(tallies.frames, 2000);
    EXPECT_EQ(tallies.scene_failures, 0);
    for (const Tally* tally :
         {&tallies.stats, &tallies.levels, &tallies.rarity, &tallies.lock, &tallies.deprecate}) {
        EXPECT_EQ(tally->wrong, 0);
        EXPECT_EQ(tally->unknown, 0);
    }
}

TEST_F(RecognitionAccuracy, DegradedRendersMayBeUncertainButNeverWrong) {
    const ScannerContext ctx = wiring::get_scanner_context_dep();
    struct Case {
        const char* name;
        sim::Degradation degradation;
    };
    const Case cases[] = {
        {"noise sigma 8", {.noise_sigma = 8.0, .seed = 7}},
        {"jpeg quality 50", {.jpeg_quality = 50}},
        {"brightness +30", {.brightness = 30}},
        {"brightness -30", {.brightness = -30}},
    };
    constexpr int PER_SIZE = 10;
    for (const auto& c : cases) {
        Tallies tallies;
        for (std::size_t s = 0; s < WINDOW_SIZES.size(); ++s) {
            int index = 0;
            for_each_render(WINDOW_SIZES[s], PER_SIZE, 2000 + s, c.degradation,
                            [&](const sim::Essence& truth, const cv::Mat& frame) {
                                compare(truth, read_frame(frame, ctx), where(WINDOW_SIZES[s], index++),
                                        tallies);
                            });
        }
        report(c.name, tallies);
        SCOPED_TRACE(c.name);
        // A rejected scene stops a scan before anything is judged, so it is uncertain, not wrong.
        EXPECT_LT(tallies.scene_failures, tallies.frames / 4);
        for (const Tally* tally : {&tallies.stats, &tallies.levels, &tallies.lock, &tallies.deprecate}) {
            EXPECT_EQ(tally->wrong, 0);
        }
        EXPECT_EQ(tallies.rarity.wrong, 0);
    }
}

} // namespace
} // namespace gemsight::scanner
