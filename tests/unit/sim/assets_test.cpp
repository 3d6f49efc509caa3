#include "sim/assets/chime.hpp"
#include "sim/assets/template_maker.hpp"

#include "recognition_view.hpp"
#include "sim_test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace gemsight::sim {
namespace {

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TempDir {
public:
    TempDir()
        : path_(std::filesystem::temp_directory_path() / ("norvane_sim_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST(Templates, RegenerateByteForByteAndFitTheirRegions) {
    ScreenRenderer renderer;
    const TempDir dir;
    const auto written = write_templates(make_templates(testing::shared_data(), renderer), dir.path());
    ASSERT_EQ(written.size(), 7 + testing::shared_data()->stats().size());

    // Width and height of the area each template is searched in.
    const std::map<std::string, cv::Size> screen_regions = {{"已弃用.png", {33, 32}},
                                                            {"未弃用.png", {33, 32}},
                                                            {"已锁定.png", {32, 32}},
                                                            {"未锁定.png", {32, 32}},
                                                            {"武器基质.png", {105, 40}},
                                                            {"运送委托列表_已激活.png", {362, 140}},
                                                            {"抢单报酬_武陵调度券.png", {162, 737}}};
    for (const auto& path : written) {
        const auto relative = std::filesystem::relative(path, dir.path());
        const auto committed = testing::templates_dir() / relative;
        EXPECT_EQ(read_bytes(path), read_bytes(committed)) << relative << " differs from the committed file";
        const cv::Mat image = cv::imread(path.string(), cv::IMREAD_UNCHANGED);
        ASSERT_EQ(image.channels(), 1) << relative;
        const std::string name = relative.filename().string();
        const cv::Size region =
            relative.parent_path() == "generated" ? cv::Size(192, 32) : screen_regions.at(name);
        EXPECT_LT(image.cols, region.width) << relative;
        EXPECT_LT(image.rows, region.height) << relative;
    }
}

TEST(Templates, AStatNameThatStartsAnotherDoesNotPassForIt) {
    // Pairs where one name is the beginning of the other; each template must prefer its own stat.
    const auto& stats = testing::shared_data()->stats();
    int pairs = 0;
    for (const auto& shorter : stats) {
        for (const auto& longer : stats) {
            if (&shorter == &longer || longer.name.rfind(shorter.name, 0) != 0) {
                continue;
            }
            ++pairs;
            const cv::Mat short_template = testing::load_template("generated/" + shorter.id + ".png");
            const cv::Mat long_template = testing::load_template("generated/" + longer.id + ".png");
            ScreenRenderer renderer;
            for (const auto* shown : {&shorter, &longer}) {
                Essence essence;
                essence.stats[0] = shown->id;
                essence.levels[0] = 2;
                const NorvaneGame game(testing::shared_data(), {essence}, DeliveryBoard(1));
                const testing::LogicalFrame frame(renderer.render(game, {1920, 1080}));
                const cv::Mat region = frame.crop(1508, 358, 1700, 390, true);
                const double own =
                    testing::match_score(region, shown == &shorter ? short_template : long_template);
                const double other =
                    testing::match_score(region, shown == &shorter ? long_template : short_template);
                EXPECT_GT(own, 0.95) << shown->name;
                EXPECT_LT(other, own - 0.1) << shown->name;
            }
        }
    }
    EXPECT_GT(pairs, 0) << "the data set has names that start other names";
}

TEST(SoundCues, RegenerateByteForByteAsShortPcmMonoChimes) {
    const TempDir dir;
    const auto written = write_sound_cues(dir.path());
    ASSERT_EQ(written.size(), 2U);
    for (const auto& path : written) {
        const auto bytes = read_bytes(path);
        EXPECT_EQ(bytes, read_bytes(std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources" / "sounds" /
                                    path.filename()))
            << path.filename();
        ASSERT_GT(bytes.size(), 44U);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(bytes[20] | (bytes[21] << 8), 1) << "PCM";
        EXPECT_EQ(bytes[22] | (bytes[23] << 8), 1) << "mono";
        EXPECT_EQ(bytes[34] | (bytes[35] << 8), 16) << "16 bit";
        const double seconds = (bytes.size() - 44) / 2.0 / chime_sample_rate;
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, 1.0);
    }
    EXPECT_NE(enable_cue_wav(), disable_cue_wav());
}

// Zero crossings per second of one stretch of samples: twice the frequency of a pure tone.
double crossing_rate(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end) {
    int crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    }
    return crossings * static_cast<double>(chime_sample_rate) / static_cast<double>(end - begin);
}

TEST(SoundCues, StartRisesStopFallsAndBothFadeOut) {
    const auto rising = synthesise_chime({{1046.5, 0.12}, {1568.0, 0.22}});
    const auto split = static_cast<std::size_t>(0.12 * chime_sample_rate);
    EXPECT_NEAR(crossing_rate(rising, 0, split) / 2, 1046.5, 30);
    EXPECT_NEAR(crossing_rate(rising, split, rising.size()) / 2, 1568.0, 30);
    EXPECT_LT(std::abs(rising.front()), 200);
    EXPECT_LT(std::abs(rising.back()), 200) << "no click at the end";
    int peak = 0;
    for (const auto s : rising) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32767) << "no clipping";
    EXPECT_THROW((void)synthesise_chime({{440, 0.1}}, 0), std::invalid_argument);
}

} // namespace
} // namespace gemsight::sim
