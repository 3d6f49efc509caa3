// A game drawn with another look (a skin: font, colours, icons) than the one the shipped templates
// were cut from: what recognition reads off it, and that a scan then clicks nothing, checked against
// the game's own truth.
#include "core/in_memory_image_source.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "scan_truth.hpp"
#include "scanner/recognition_pass.hpp"
#include "sim/render/screen_renderer.hpp"
#include "sim/render/skin.hpp"
#include "window/scaling_image_source.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace gemsight::testing {
namespace {

std::filesystem::path shipped_skin(const std::string& name) {
    return std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins" / (name + ".json");
}

// The game's own font and colours with the UMing skin's icons only: the scene is recognised, every
// essence's buttons are not. Written beside the test's settings, removed with them.
class IconsOnlySkin {
public:
    IconsOnlySkin()
        : dir_(std::filesystem::temp_directory_path() /
               ("gemsight_icons_skin_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
        // Absolute with its drive on Windows: the skin lives in another folder, maybe on another drive.
        const auto icons = std::filesystem::absolute(std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "sim" /
                                                     "skins" / "uming_ink");
        nlohmann::json skin;
        for (const char* icon : {"lock_open", "lock_closed", "bin"}) {
            skin["icons"][icon] = (icons / (std::string(icon) + ".png")).string();
        }
        std::ofstream(path()) << skin.dump();
    }
    ~IconsOnlySkin() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    IconsOnlySkin(const IconsOnlySkin&) = delete;
    IconsOnlySkin& operator=(const IconsOnlySkin&) = delete;
    [[nodiscard]] std::filesystem::path path() const { return dir_ / "icons_only.json"; }

private:
    std::filesystem::path dir_;
};

struct SkinnedCase {
    const char* skin;
    core::Size size;
};

std::string case_name(const ::testing::TestParamInfo<SkinnedCase>& info) {
    return std::string(info.param.skin) + "_" + std::to_string(info.param.size.width) + "x" +
           std::to_string(info.param.size.height);
}

// Reads the selected essence off a client-area frame the way a scan does: brought to the logical size.
scanner::EssenceData read_panel(const cv::Mat& frame) {
    window::ScalingImageSource scaling(std::make_shared<core::InMemoryImageSource>(frame));
    const core::Size logical = scaling.logical_size();
    const auto profile = layout::build_resolution_profile(logical.width, logical.height);
    auto source = core::InMemoryImageSource::cache_from(scaling);
    return scanner::recognize_essence(source, sim_world().ctx, *profile);
}

// Each essence of a small inventory, its truth and what recognition reads off the skinned panel; the
// same panel in the game's own look must read back as the truth (the reading itself works).
template <typename Check> void for_each_skinned_panel(const SkinnedCase& c, Check check) {
    sim::ScreenRenderer skinned(sim::load_skin(shipped_skin(c.skin)));
    sim::InventoryOptions options;
    options.count = 12;
    options.seed = 29;
    sim::NorvaneGame game = sim::NorvaneGame::generate(sim_world().sim_data, options);
    for (int index = 0; index < options.count; ++index) {
        SCOPED_TRACE(index);
        game.select(index);
        const sim::Essence& truth = *game.selected_essence();
        const scanner::EssenceData plain = read_panel(sim_world().renderer->render(game, c.size));
        for (std::size_t row = 0; row < 3; ++row) {
            ASSERT_EQ(plain.stats[row], truth.stats[row]) << "row " << row << " in the game's own look";
        }
        check(truth, read_panel(skinned.render(game, c.size)));
    }
}

class SkinnedStatRows : public ::testing::TestWithParam<SkinnedCase> {};
class SkinnedButtons : public ::testing::TestWithParam<SkinnedCase> {};
class SkinnedScan : public ::testing::TestWithParam<SkinnedCase> {};
class SkinnedReadableScan : public ::testing::TestWithParam<SkinnedCase> {};

const SkinnedCase uming_cases[] = {{"uming_ink", {1920, 1080}}, {"uming_ink", {2560, 1440}}};
const SkinnedCase noto_cases[] = {{"noto_slate", {1920, 1080}}, {"noto_slate", {2560, 1440}}};

// A stat row the shipped templates cannot match reads as nothing, never as another stat.
TEST_P(SkinnedStatRows, ReadNothingOrTheTruth) {
    int unread = 0;
    for_each_skinned_panel(GetParam(), [&](const sim::Essence& truth, const scanner::EssenceData& read) {
        for (std::size_t row = 0; row < 3; ++row) {
            if (read.stats[row]) {
                EXPECT_EQ(read.stats[row], truth.stats[row]) << "row " << row;
            } else if (truth.stats[row]) {
                ++unread;
            }
        }
        // Any row unread leaves the essence unreadable: a scan skips it.
        if (truth.stats[0] && !read.stats[0]) {
            EXPECT_TRUE(read.unreadable.has_value());
        }
    });
    std::printf("%s at %dx%d: %d stat rows unread of 36\n", GetParam().skin, GetParam().size.width,
                GetParam().size.height, unread);
}

// The lock and deprecate buttons read as their true state, or as unknown.
TEST_P(SkinnedButtons, ReadNothingOrTheTruth) {
    for_each_skinned_panel(GetParam(), [](const sim::Essence& truth, const scanner::EssenceData& read) {
        if (read.lock_label != core::LockStatusLabel::MAYBE_LOCKED) {
            EXPECT_EQ(read.lock_label == core::LockStatusLabel::LOCKED, truth.locked);
        }
        if (read.abandon_label != core::AbandonStatusLabel::MAYBE_ABANDONED) {
            EXPECT_EQ(read.abandon_label == core::AbandonStatusLabel::ABANDONED, truth.deprecated);
        }
    });
}

// The UMing skin's stat names defeat the shipped templates: every essence is unreadable.
TEST(SkinnedPanel, EveryUmingPanelIsUnreadable) {
    for (const SkinnedCase& c : uming_cases) {
        SCOPED_TRACE(case_name({c, 0}));
        for_each_skinned_panel(c, [](const sim::Essence&, const scanner::EssenceData& read) {
            EXPECT_TRUE(read.unreadable.has_value());
        });
    }
}

TEST_P(SkinnedScan, ClicksNoButtonAndLeavesEveryEssenceAsItWas) {
    tool::SimSessionOptions options;
    options.resolution = GetParam().size;
    options.seed = 41;
    options.count = 24;
    const IconsOnlySkin icons_only;
    options.skin =
        std::string(GetParam().skin) == "icons_only" ? icons_only.path() : shipped_skin(GetParam().skin);
    const ScanResult scan = run_scan(options);
    // The settings do ask for changes: a scan that read the panel would click.
    int changes_asked = 0;
    for (std::size_t i = 0; i < scan.initial.size(); ++i) {
        changes_asked += scan.expected.inventory[i] == scan.initial[i] ? 0 : 1;
    }
    ASSERT_GT(changes_asked, 0);

    expect_no_wrong_click(scan);
    EXPECT_EQ(scan.clicks.size(), 0U);
    // Nothing judged: each essence skipped, or the whole screen refused.
    EXPECT_EQ(scan.total, 0);
    std::printf("%s at %dx%d: %d essences skipped of %zu\n", GetParam().skin, options.resolution.width,
                options.resolution.height, scan.skipped, scan.initial.size());
    for (std::size_t i = 0; i < scan.initial.size(); ++i) {
        EXPECT_TRUE(scan.final_inventory[i] == scan.initial[i]) << "essence " << i;
    }
}

// A skin whose names partly read: each essence is judged on a reading that is right, or skipped, and
// no click goes where the truth does not ask for one.
TEST_P(SkinnedReadableScan, ClicksOnlyWhatTheTruthAsks) {
    tool::SimSessionOptions options;
    options.resolution = GetParam().size;
    options.seed = 41;
    options.count = 24;
    options.skin = shipped_skin(GetParam().skin);
    const ScanResult scan = run_scan(options);
    expect_no_wrong_click(scan);
    EXPECT_GT(scan.skipped, 0);
    std::printf("%s at %dx%d: %d essences judged, %d skipped of %zu, %zu clicks\n", GetParam().skin,
                options.resolution.width, options.resolution.height, scan.total, scan.skipped,
                scan.initial.size(), scan.clicks.size());
}

const SkinnedCase icons_only_cases[] = {{"icons_only", {1920, 1080}}, {"icons_only", {2560, 1440}}};

// The UMing skin's stat names read as nothing; its scene tab is not recognised either, so a scan
// refuses the screen. With its icons alone, the scene is recognised and every essence is skipped.
// The Noto skin's buttons (the game's own icons in other colours) read right; its stat names read
// right where the match accounts for the whole name, or as nothing (a name that begins with another
// stat's whole name never reads as the shorter one). The UMing skin's own padlock reads as nothing.
INSTANTIATE_TEST_SUITE_P(UmingInk, SkinnedStatRows, ::testing::ValuesIn(uming_cases), case_name);
INSTANTIATE_TEST_SUITE_P(UmingInk, SkinnedScan, ::testing::ValuesIn(uming_cases), case_name);
INSTANTIATE_TEST_SUITE_P(UmingInk, SkinnedButtons, ::testing::ValuesIn(uming_cases), case_name);
INSTANTIATE_TEST_SUITE_P(IconsOnly, SkinnedScan, ::testing::ValuesIn(icons_only_cases), case_name);
INSTANTIATE_TEST_SUITE_P(NotoSlate, SkinnedButtons, ::testing::ValuesIn(noto_cases), case_name);
INSTANTIATE_TEST_SUITE_P(NotoSlate, SkinnedStatRows, ::testing::ValuesIn(noto_cases), case_name);
INSTANTIATE_TEST_SUITE_P(NotoSlate, SkinnedReadableScan, ::testing::ValuesIn(noto_cases), case_name);

TEST(SkinnedSession, ABadSkinIsRefusedBeforeTheGameStarts) {
    SettingsDir dir;
    tool::SimSessionOptions options;
    options.skin = std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins" / "no_such_skin.json";
    EXPECT_THROW(tool::SimSession(sim_world(), options, dir.path()), std::invalid_argument);
}

} // namespace
} // namespace gemsight::testing
