// The recognition pass on synthetic 1080p frames: scene check, one capture, the log lines, one-shot verdicts.
#include "scanner/recognition_pass.hpp"

#include "layout/resolution_1080p.hpp"
#include "recognition/tasks/factories.hpp"
#include "recognition/tasks/profiles.hpp"
#include "support/utf8_test_files.hpp"
#include "unit/recognition/log_capture.hpp"
#include "unit/scanner/static_data_fixture.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <functional>

namespace gemsight::scanner {
namespace {

namespace fs = std::filesystem;
namespace tasks = recognition::tasks;
using core::AbandonStatusLabel;
using core::LockStatusLabel;
using core::RarityLabel;
using logging::LogLevel;

// Hands out one stored frame and counts the captures.
class CountingSource : public core::ImageSource {
public:
    explicit CountingSource(cv::Mat frame) : frame_(std::move(frame)) {}
    cv::Mat screenshot(const std::optional<core::Region>& region) override {
        ++captures;
        regions.push_back(region);
        if (!region) {
            return frame_.clone();
        }
        return frame_(cv::Rect(region->x0(), region->y0(), region->width(), region->height())).clone();
    }
    core::Size get_client_size() override { return {frame_.cols, frame_.rows}; }
    int captures = 0;
    std::vector<std::optional<core::Region>> regions;

private:
    cv::Mat frame_;
};

cv::Mat noise(int rows, int cols, int seed) {
    cv::Mat image(rows, cols, CV_8UC1);
    cv::RNG rng(static_cast<std::uint64_t>(seed));
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

// What a panel shows; absent stat = an empty row.
struct Panel {
    std::array<std::string, 3> stats; // "" for an empty row
    std::array<int, 3> lit_icons{};
    cv::Scalar rarity_colour{3, 186, 255};
    bool locked = false;
    bool deprecated = false;
    bool lock_readable = true;
    bool scene = true;
};

class RecognitionPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("gemsight_pass_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(dir_ / "templates/generated");
        fs::create_directories(dir_ / "templates/screenshot");
        int seed = 100;
        for (const char* stat : {"A", "B", "C", "D", "X", "Z"}) {
            stat_templates_[stat] = noise(24, 150, ++seed);
            test_support::write_png(dir_ / "templates/generated" / (std::string(stat) + ".png"),
                                    stat_templates_[stat]);
        }
        for (const char* name : {"已弃用", "未弃用", "已锁定", "未锁定"}) {
            button_templates_[name] = noise(28, 28, ++seed);
            test_support::write_png(dir_ / "templates/screenshot" /
                                        test_support::utf8_path(std::string(name) + ".png"),
                                    button_templates_[name]);
        }
        scene_template_ = noise(30, 90, ++seed);
        test_support::write_png(dir_ / "templates/screenshot" / test_support::utf8_path("武器基质.png"),
                                scene_template_);

        // "Z" has a template but no static-data entry.
        auto attribute_profile = tasks::build_attribute_profile(data_.data(), dir_);
        attribute_profile.templates.push_back({dir_ / "templates/generated/Z.png", "Z"});
        data_ptr_ = std::shared_ptr<const game_data::StaticGameData>(&data_.data(), [](auto*) {});
        ctx_ = {.attr_recognizer = tasks::prepare_recognizer("AttributeRecognizer", attribute_profile),
                .attr_level_recognizer = tasks::prepare_attribute_level_recognizer(),
                .abandon_status_recognizer = tasks::prepare_recognizer(
                    "AbandonStatusRecognizer", tasks::build_abandon_status_profile(dir_)),
                .lock_status_recognizer =
                    tasks::prepare_recognizer("LockStatusRecognizer", tasks::build_lock_status_profile(dir_)),
                .rarity_recognizer = tasks::prepare_rarity_recognizer(),
                .ui_scene_recognizer =
                    tasks::prepare_recognizer("UISceneRecognizer", tasks::build_ui_scene_profile(dir_)),
                .static_game_data = data_ptr_};
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void paste(cv::Mat& frame, const cv::Mat& grey, const core::Region& region) {
        cv::Mat bgr;
        cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
        bgr.copyTo(frame(cv::Rect(region.x0() + 2, region.y0() + 2, grey.cols, grey.rows)));
    }

    cv::Mat render(const Panel& panel) {
        cv::Mat frame(1080, 1920, CV_8UC3, cv::Scalar(30, 30, 30));
        if (panel.scene) {
            paste(frame, scene_template_, profile_.ESSENCE_UI_ROI());
        }
        const std::array<core::Region, 3> rows{profile_.STATS_0_ROI(), profile_.STATS_1_ROI(),
                                               profile_.STATS_2_ROI()};
        const auto icons = profile_.STATS_LEVEL_ICON_POINTS();
        for (std::size_t row = 0; row < 3; ++row) {
            if (!panel.stats[row].empty()) {
                paste(frame, stat_templates_.at(panel.stats[row]), rows[row]);
            }
            for (int k = 0; k < panel.lit_icons[row]; ++k) {
                cv::circle(frame, {icons[row][k].x, icons[row][k].y}, 4, cv::Scalar(255, 255, 255),
                           cv::FILLED);
            }
        }
        const auto rarity = profile_.RARITY_ROI();
        frame(cv::Rect(rarity.x0(), rarity.y0(), rarity.width(), rarity.height())).setTo(panel.rarity_colour);
        paste(frame, button_templates_.at(panel.deprecated ? "已弃用" : "未弃用"),
              profile_.DEPRECATE_BUTTON_ROI());
        if (panel.lock_readable) {
            paste(frame, button_templates_.at(panel.locked ? "已锁定" : "未锁定"),
                  profile_.LOCK_BUTTON_ROI());
        }
        return frame;
    }

    testing::SmallStaticData data_;
    std::shared_ptr<const game_data::StaticGameData> data_ptr_;
    fs::path dir_;
    std::map<std::string, cv::Mat> stat_templates_;
    std::map<std::string, cv::Mat> button_templates_;
    cv::Mat scene_template_;
    layout::Resolution1080p profile_;
    ScannerContext ctx_;
};

TEST_F(RecognitionPassTest, SceneCheck) {
    {
        CountingSource source(cv::Mat(1000, 1920, CV_8UC3, cv::Scalar(0)));
        testing::LogCapture logs;
        EXPECT_FALSE(check_scene(source, ctx_, profile_));
        EXPECT_EQ(source.captures, 0);
        EXPECT_TRUE(logs.contains(LogLevel::DEBUG,
                                  "Current window size: (1920, 1000), profile expects: (1920, 1080)"));
        EXPECT_EQ(logs.messages(LogLevel::WARNING),
                  std::vector<std::string>{"当前Norvane窗口分辨率为 1920x1000，与预期的 1920x1080 "
                                           "不一致；请避免在运行时调整窗口大小。"});
    }
    {
        CountingSource source(render({.scene = false}));
        testing::LogCapture logs;
        EXPECT_FALSE(check_scene(source, ctx_, profile_));
        EXPECT_TRUE(logs.contains(LogLevel::WARNING,
                                  "当前界面不是基质界面。请按 \"N\" 键打开贵重品库后切换到武器基质页面。"));
    }
    CountingSource source(render({}));
    EXPECT_TRUE(check_scene(source, ctx_, profile_));
}

TEST_F(RecognitionPassTest, RecognizesEveryPanelRegionFromOneCapture) {
    struct Case {
        Panel panel;
        EssenceData expected;
        std::string info;
    };
    const Case cases[] = {
        {{.stats = {"A", "B", "C"}, .lit_icons = {3, 1, 6}, .locked = true},
         {{"A", "B", "C"},
          {3, 1, 6},
          RarityLabel::FIVE,
          AbandonStatusLabel::NOT_ABANDONED,
          LockStatusLabel::LOCKED},
         "已识别当前基质，属性: <magenta>力量提升+3、攻击提升+1、追击+6</>, 稀有度: <yellow>无瑕</>, "
         "<magenta>未弃用</>, "
         "<magenta>已锁定</>"},
        // An empty row still has its level recorded but shows as "无"; a stat without a lit icon has no "+"
        // part.
        {{.stats = {"D", "", "A"},
          .lit_icons = {0, 2, 0},
          .rarity_colour = {250, 82, 148},
          .deprecated = true},
         {{"D", std::nullopt, "A"},
          {std::nullopt, 2, std::nullopt},
          RarityLabel::FOUR,
          AbandonStatusLabel::ABANDONED,
          LockStatusLabel::NOT_LOCKED},
         "已识别当前基质，属性: <magenta>迅捷、无、力量提升</>, 稀有度: <magenta>高纯</>, "
         "<magenta>已弃用</>, "
         "<magenta>未锁定</>"},
        {{.stats = {"Z", "B", ""},
          .lit_icons = {1, 1, 1},
          .rarity_colour = {120, 120, 120},
          .lock_readable = false},
         {{"Z", "B", std::nullopt},
          {1, 1, 1},
          RarityLabel::OTHER,
          AbandonStatusLabel::NOT_ABANDONED,
          LockStatusLabel::MAYBE_LOCKED},
         "已识别当前基质，属性: <magenta>Z+1、攻击提升+1、无</>, 稀有度: 其他, <magenta>未弃用</>, "
         "<magenta>不知道是否已锁定</>"},
    };
    for (const auto& c : cases) {
        CountingSource source(render(c.panel));
        testing::LogCapture logs;
        EXPECT_EQ(recognize_essence(source, ctx_, profile_), c.expected);
        EXPECT_EQ(source.captures, 1);
        // Only the detail panel is captured, not the frame.
        EXPECT_EQ(source.regions.back(), std::optional<core::Region>(essence_panel_region(ctx_, profile_)));
        const auto records = logs.records();
        const auto info = std::find_if(records.begin(), records.end(),
                                       [](const auto& r) { return r.level == LogLevel::INFO; });
        ASSERT_NE(info, records.end());
        EXPECT_EQ(info->message, c.info);
        EXPECT_TRUE(info->message_is_markup);
    }
}

TEST_F(RecognitionPassTest, ThePanelCoversEveryRegionReadAndLittleElse) {
    const core::Region panel = essence_panel_region(ctx_, profile_);
    const auto inside = [&](const core::Region& region) {
        return panel.x0() <= region.x0() && panel.y0() <= region.y0() && region.x1() <= panel.x1() &&
               region.y1() <= panel.y1();
    };
    for (const core::Region& region :
         {profile_.STATS_0_ROI(), profile_.STATS_1_ROI(), profile_.STATS_2_ROI(), profile_.RARITY_ROI(),
          profile_.DEPRECATE_BUTTON_ROI(), profile_.LOCK_BUTTON_ROI()}) {
        EXPECT_TRUE(inside(region)) << region;
    }
    const int radius = ctx_.attr_level_recognizer->profile().brightness_profile.sample_radius;
    for (const auto& row : profile_.STATS_LEVEL_ICON_POINTS()) {
        for (const core::Point& point : row) {
            EXPECT_TRUE(
                inside({{point.x - radius, point.y - radius}, {point.x + radius + 1, point.y + radius + 1}}))
                << point;
        }
    }
    // At 1920 x 1080: the rarity corner (1468, 78) to the lock button's right edge and the last
    // level square's bottom, about a tenth of the frame.
    EXPECT_EQ(panel.p0, (core::Point{1468, 78}));
    EXPECT_EQ(panel.x1(), 1857);
    EXPECT_EQ(panel.y1(), 507 + radius + 1);
}

TEST_F(RecognitionPassTest, DebugLinesAndTheUnknownStatWarning) {
    CountingSource source(render({.stats = {"Z", "", "C"}, .lit_icons = {2, 0, 0}}));
    testing::LogCapture logs;
    (void)recognize_essence(source, ctx_, profile_);
    const auto debug = logs.messages(LogLevel::DEBUG);
    const auto has_prefix = [&](const std::string& prefix) {
        return std::any_of(debug.begin(), debug.end(),
                           [&](const auto& m) { return m.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has_prefix("属性 0 识别结果: Z (分数: 1.000)"));
    EXPECT_TRUE(has_prefix("属性 1 识别结果: 无 (分数: "));
    EXPECT_TRUE(has_prefix("属性 0 等级识别结果: +2"));
    EXPECT_TRUE(has_prefix("属性 2 等级识别结果: 无法识别"));
    EXPECT_TRUE(has_prefix("稀有度识别结果: 5 (分数: 1.000)"));
    EXPECT_TRUE(has_prefix("弃用按钮识别结果: 未弃用 (分数: 1.000)"));
    EXPECT_TRUE(has_prefix("锁定按钮识别结果: 未锁定 (分数: 1.000)"));
    EXPECT_TRUE(logs.contains(LogLevel::WARNING, "无法在静态数据中找到基质 ID: Z 的名称"));
}

// An essence with fewer than three stats shows blank rows: reading nothing there is the normal case
// and logs no warning (a debug line still says what was seen); a row with ink that matches no name
// keeps its warning.
TEST_F(RecognitionPassTest, ABlankStatRowIsNoWarningAndAnInkedRowThatReadsAsNothingIs) {
    struct Case {
        const char* name;
        bool ink_in_row_1;
        LogLevel no_match_level;
    };
    const Case cases[] = {{"a blank row", false, LogLevel::DEBUG}, {"an inked row", true, LogLevel::WARNING}};
    const std::string no_match = "[AttributeRecognizer] 匹配分数很低";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat frame = render({.stats = {"A", "", ""}, .lit_icons = {1, 0, 0}});
        if (c.ink_in_row_1) {
            paste(frame, noise(24, 150, 999), profile_.STATS_1_ROI());
        }
        CountingSource source(frame);
        testing::LogCapture logs;
        const EssenceData data = recognize_essence(source, ctx_, profile_);
        EXPECT_FALSE(data.stats[1]);
        EXPECT_EQ(find_unreadable(data).has_value(), c.ink_in_row_1);
        const auto warnings = logs.messages(LogLevel::WARNING);
        const auto count = [&](LogLevel level) {
            const auto messages = logs.messages(level);
            return std::count_if(messages.begin(), messages.end(),
                                 [&](const std::string& m) { return m.rfind(no_match, 0) == 0; });
        };
        // Row 2 is blank in both cases; row 1 is blank or inked.
        EXPECT_EQ(count(LogLevel::WARNING), c.ink_in_row_1 ? 1 : 0) << ::testing::PrintToString(warnings);
        EXPECT_EQ(count(LogLevel::DEBUG), c.ink_in_row_1 ? 1 : 2);
        if (!c.ink_in_row_1) {
            EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
        }
    }
}

TEST_F(RecognitionPassTest, RecognizeOnceCapturesOnceAndLogsTheVerdictOnlyWhenStatesAreKnown) {
    settings::UserSetting setting;
    struct Case {
        Panel panel;
        int expected_captures;
        std::vector<std::string> successes;
    };
    const Case cases[] = {
        {{.stats = {"A", "B", "C"}, .lit_icons = {1, 1, 1}},
         1,
         {"这个基质是<green><bold><underline>宝藏</></></>，它完美契合武器<fg #FF7000><bold>晨星（6★ "
          "单手剑）</></>、"
          "<fg #FFC800><bold>暮光（5★ 法杖）</></>。"}},
        {{.stats = {"A", "B", "C"}, .lit_icons = {1, 1, 1}, .lock_readable = false}, 1, {}},
        {{.scene = false}, 1, {}},
    };
    for (const auto& c : cases) {
        CountingSource source(render(c.panel));
        testing::LogCapture logs;
        recognize_once(source, ctx_, setting, profile_);
        EXPECT_EQ(source.captures, c.expected_captures);
        EXPECT_EQ(logs.messages(LogLevel::SUCCESS), c.successes);
        EXPECT_EQ(logs.messages(LogLevel::INFO).size(), c.panel.scene ? 1U : 0U);
    }
}

// Readings that cannot be trusted: content in a row that no template matches confidently, a level
// square crossed by something, a rarity mark that is not one colour. The pass names the first one;
// the one-shot flow then says the essence is unreadable and gives no verdict.
TEST_F(RecognitionPassTest, UntrustworthyReadingsAreUnreadableAndGetNoVerdict) {
    const auto rows =
        std::array<core::Region, 3>{profile_.STATS_0_ROI(), profile_.STATS_1_ROI(), profile_.STATS_2_ROI()};
    const auto icons = profile_.STATS_LEVEL_ICON_POINTS();
    cv::Mat half_like_b;
    cv::addWeighted(stat_templates_.at("B"), 0.5, noise(24, 150, 4242), 0.5, 0, half_like_b);
    struct Case {
        const char* name;
        std::function<void(cv::Mat&)> spoil;
        UnreadableReading::Part part;
        int row;
    };
    const Case cases[] = {
        {"an unknown name", [&](cv::Mat& f) { paste(f, noise(24, 150, 999), rows[1]); },
         UnreadableReading::Part::stat, 1},
        {"a name only half like a known one", [&](cv::Mat& f) { paste(f, half_like_b, rows[1]); },
         UnreadableReading::Part::stat, 1},
        {"a line across the level icons",
         [&](cv::Mat& f) {
             cv::line(f, {icons[2][0].x - 10, icons[2][0].y - 1}, {icons[2][5].x + 10, icons[2][0].y - 1},
                      cv::Scalar(200, 200, 200), 1);
         },
         UnreadableReading::Part::level, 2},
        {"a rarity mark in two colours",
         [&](cv::Mat& f) {
             const auto r = profile_.RARITY_ROI();
             f(cv::Rect(r.x0(), r.y0(), r.width(), r.height() / 2)).setTo(cv::Scalar(30, 30, 30));
         },
         UnreadableReading::Part::rarity, 0},
    };
    settings::UserSetting setting;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat frame = render({.stats = {"A", "", "C"}, .lit_icons = {1, 0, 1}});
        {
            CountingSource clean(frame.clone());
            const EssenceData data = recognize_essence(clean, ctx_, profile_);
            EXPECT_FALSE(find_unreadable(data));
        }
        c.spoil(frame);
        CountingSource source(frame.clone());
        const EssenceData data = recognize_essence(source, ctx_, profile_);
        const auto unreadable = find_unreadable(data);
        ASSERT_TRUE(unreadable);
        EXPECT_EQ(unreadable->part, c.part);
        EXPECT_EQ(unreadable->row, c.row);

        CountingSource once(frame.clone());
        testing::LogCapture logs;
        recognize_once(once, ctx_, setting, profile_);
        EXPECT_TRUE(logs.messages(LogLevel::SUCCESS).empty()) << "no verdict";
        bool said_unreadable = false;
        for (const auto& message : logs.messages(LogLevel::WARNING)) {
            said_unreadable |= message.find("无法识别</>：" + unreadable->describe()) != std::string::npos;
        }
        EXPECT_TRUE(said_unreadable);
    }
}

TEST_F(RecognitionPassTest, AnUnreadableRowShowsAsSuchInTheRecognitionLine) {
    cv::Mat frame = render({.stats = {"A", "", "C"}, .lit_icons = {1, 0, 1}});
    paste(frame, noise(24, 150, 999), profile_.STATS_1_ROI());
    CountingSource source(frame);
    testing::LogCapture logs;
    (void)recognize_essence(source, ctx_, profile_);
    const auto info = logs.messages(LogLevel::INFO);
    ASSERT_EQ(info.size(), 1U);
    EXPECT_NE(info[0].find("力量提升+1、无法识别、追击+1"), std::string::npos) << info[0];
}

} // namespace
} // namespace gemsight::scanner
