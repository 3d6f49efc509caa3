// The page-flipping scanner's own rules over scripted window actions: the skip-row formula, the
// scrollbar probe, the drag outcomes and the 100-page limit.
#include "scanner/draggable_scanner_engine.hpp"

#include "engine_sim_fixture.hpp"
#include "layout/resolution_profile_factory.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace gemsight::scanner {

class DraggableScannerEngineTestPeer {
public:
    static int skip_rows(int actual, double max, int rows) {
        return DraggableScannerEngine::calculate_skip_rows(actual, max, rows);
    }
    static bool probe(DraggableScannerEngine& engine, core::Point point) {
        return engine.check_scrollbar_at_bottom(point);
    }
    static std::pair<int, bool> drag(DraggableScannerEngine& engine, core::StopEvent& stop_event) {
        return engine.progressive_drag({750, 870}, {750, 50}, core::Point{1453, 950}, stop_event, 50, 820.0);
    }
};

namespace {

using testing::contains_line;
using testing::count_prefix;

// A fixed frame; region captures are views of it. Can be told to fail.
class FrameSource final : public core::ImageSource {
public:
    explicit FrameSource(cv::Mat frame) : frame_(std::move(frame)) {}
    cv::Mat screenshot(const std::optional<core::Region>& region) override {
        if (fail_) {
            throw std::runtime_error("capture failed");
        }
        if (!region) {
            return frame_;
        }
        const cv::Rect rect = cv::Rect(region->x0(), region->y0(), region->width(), region->height()) &
                              cv::Rect(0, 0, frame_.cols, frame_.rows);
        return frame_(rect);
    }
    core::Size get_client_size() override { return {frame_.cols, frame_.rows}; }
    cv::Mat& frame() { return frame_; }
    void fail(bool fail) { fail_ = fail; }

private:
    cv::Mat frame_;
    bool fail_ = false;
};

// A window that is always there and in front; a drag runs 16 steps of 51.25 pixels unless its
// callback ends it, and `on_drag_step` may light the frame's scrollbar as the list would move.
class ScriptedActions final : public core::WindowActions {
public:
    bool target_exists() override { return true; }
    bool target_is_active() override { return true; }
    bool restore() override { return false; }
    bool activate() override { return false; }
    bool show() override { return false; }
    void click(int x, int y) override {
        ++clicks;
        if (on_click) {
            on_click(x, y);
        }
    }
    void wait(double seconds) override { waited += seconds; }
    core::DragResult progressive_drag(int, int, int, int, int, double,
                                      const core::DragStepCallback& on_step) override {
        ++drags;
        for (int step = 0; step < 16; ++step) {
            if (on_drag_step) {
                on_drag_step(step);
            }
            if (on_step && on_step(step, 750, 870 - step * 51)) {
                return {static_cast<int>(51.25 * (step + 1)), true};
            }
        }
        if (on_drag_end) {
            on_drag_end();
        }
        return {820, false};
    }

    std::function<void(int)> on_drag_step;
    std::function<void()> on_drag_end;
    std::function<void(int, int)> on_click;
    int clicks = 0;
    int drags = 0;
    double waited = 0;
};

class DraggableRules : public ::testing::Test {
protected:
    DraggableRules() {
        sim::InventoryOptions options;
        options.count = 200;
        options.seed = 21;
        game_ = std::make_unique<sim::NorvaneGame>(
            world_.sim_data, sim::generate_inventory(*world_.sim_data, options), sim::DeliveryBoard(1));
        source_ = std::make_shared<FrameSource>(world_.renderer->render(*game_, {1920, 1080}));
        settings_ = std::make_shared<settings::UserSettingManager>(dir_.path());
        // Stat names play no part in these rules; without templates their rows are read quickly.
        ctx_ = world_.ctx;
        ctx_.attr_recognizer = std::make_shared<const recognition::tasks::AttributeRecognizer>(
            "AttributeRecognizer", recognition::RecognitionProfile<std::string>{});
        engine_ = std::make_unique<DraggableScannerEngine>(ctx_, source_, actions_, settings_,
                                                           layout::build_resolution_profile(1920, 1080));
    }

    // The game answers clicks at once on the frame (a list that never scrolls, whatever is dragged).
    void answer_clicks() {
        actions_->on_click = [this](int x, int y) {
            const sim::GameLayout layout({1920, 1080});
            game_->click({x, y}, layout);
            source_->frame() = world_.renderer->render(*game_, {1920, 1080});
        };
    }

    const tool::SimWorld& world_ = testing::sim_world();
    testing::SettingsDir dir_;
    std::unique_ptr<sim::NorvaneGame> game_;
    std::shared_ptr<FrameSource> source_;
    std::shared_ptr<ScriptedActions> actions_ = std::make_shared<ScriptedActions>();
    std::shared_ptr<settings::UserSettingManager> settings_;
    ScannerContext ctx_;
    std::unique_ptr<DraggableScannerEngine> engine_;
};

TEST(SkipRows, WorkedValuesAt1080p) {
    const struct {
        int distance;
        int skip;
        const char* line;
    } cases[] = {
        {51, 5, "计算跳过行数: 比例=0.06, 实际滚动=51px, 最大=820.0px, 跳过=5行"},
        {205, 4, "计算跳过行数: 比例=0.25, 实际滚动=205px, 最大=820.0px, 跳过=4行"},
        {256, 3, "计算跳过行数: 比例=0.31, 实际滚动=256px, 最大=820.0px, 跳过=3行"},
        {410, 3, "计算跳过行数: 比例=0.50, 实际滚动=410px, 最大=820.0px, 跳过=3行"},
        {615, 1, "计算跳过行数: 比例=0.75, 实际滚动=615px, 最大=820.0px, 跳过=1行"},
        {768, 0, "计算跳过行数: 比例=0.94, 实际滚动=768px, 最大=820.0px, 跳过=0行"},
        {820, 0, "计算跳过行数: 比例=1.00, 实际滚动=820px, 最大=820.0px, 跳过=0行"},
    };
    for (const auto& c : cases) {
        tool::ScopedLogCapture capture;
        EXPECT_EQ(DraggableScannerEngineTestPeer::skip_rows(c.distance, 820.0, 5), c.skip) << c.distance;
        EXPECT_EQ(capture.log().texts(), std::vector<std::string>{c.line});
    }
    tool::ScopedLogCapture capture;
    EXPECT_EQ(DraggableScannerEngineTestPeer::skip_rows(0, 820.0, 5), 0);
    EXPECT_EQ(DraggableScannerEngineTestPeer::skip_rows(100, 0.0, 5), 0);
    EXPECT_TRUE(capture.log().texts().empty());
}

TEST_F(DraggableRules, ProbeLooksForAnyBrightPixelInItsSquare) {
    const struct {
        core::Point at;
        cv::Vec3b bgr;
        bool bright;
    } cases[] = {
        {{1455, 952}, {101, 101, 101}, true},  // bottom-right corner of the 5 x 5 square
        {{1451, 948}, {200, 150, 120}, true},  // top-left corner
        {{1453, 950}, {100, 255, 255}, false}, // one channel at exactly 100
        {{1456, 950}, {255, 255, 255}, false}, // just outside the square
    };
    for (const auto& c : cases) {
        cv::Mat& frame = source_->frame();
        frame(cv::Rect(1440, 940, 30, 30)).setTo(cv::Scalar(0, 0, 0));
        frame.at<cv::Vec3b>(c.at.y, c.at.x) = c.bgr;
        tool::ScopedLogCapture capture;
        EXPECT_EQ(DraggableScannerEngineTestPeer::probe(*engine_, {1453, 950}), c.bright) << c.at;
        if (c.bright) {
            EXPECT_EQ(capture.log().texts(),
                      std::vector<std::string>{fmt::format("检测到滚动条亮点 at ({}, {}): RGB({}, {}, {})",
                                                           c.at.x, c.at.y, c.bgr[2], c.bgr[1], c.bgr[0])});
        }
    }
    source_->fail(true);
    tool::ScopedLogCapture capture;
    EXPECT_FALSE(DraggableScannerEngineTestPeer::probe(*engine_, {1453, 950}));
    EXPECT_EQ(capture.log().texts(), std::vector<std::string>{"滚动条检测失败: capture failed"});
}

TEST_F(DraggableRules, DragOutcomes) {
    const auto light = [this](bool on) {
        source_->frame()(cv::Rect(1451, 948, 5, 5))
            .setTo(on ? cv::Scalar(220, 220, 220) : cv::Scalar(0, 0, 0));
    };
    const struct {
        const char* name;
        int lit_at_step; // -1: never during the drag
        bool lit_after;
        int stop_at_step; // -1: no stop
        std::pair<int, bool> result;
        const char* bottom_line; // nullptr: no bottom message
    } cases[] = {
        {"bottom seen at step 5", 4, false, -1, {256, true}, "检测到滚动条到底，已拖动 256px"},
        {"bottom seen after the full drag",
         -1,
         true,
         -1,
         {820, true},
         "拖动完成后检测到滚动条到底，总计拖动 820px"},
        {"bottom never seen", -1, false, -1, {820, false}, nullptr},
        {"stopped at step 3", -1, true, 2, {153, false}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::StopEvent stop_event;
        light(false);
        actions_->on_drag_step = [&](int step) {
            light(step == c.lit_at_step);
            if (step == c.stop_at_step) {
                stop_event.set();
            }
        };
        actions_->on_drag_end = [&] { light(c.lit_after); };
        tool::ScopedLogCapture capture;
        EXPECT_EQ(DraggableScannerEngineTestPeer::drag(*engine_, stop_event), c.result);
        const auto log = capture.log().texts();
        if (c.bottom_line != nullptr) {
            EXPECT_TRUE(contains_line(log, c.bottom_line));
        } else {
            EXPECT_EQ(count_prefix(log, "检测到滚动条到底"), 0);
            EXPECT_EQ(count_prefix(log, "拖动完成后"), 0);
        }
        if (c.lit_at_step >= 0) {
            EXPECT_TRUE(contains_line(log, fmt::format("步 {}: 检测到滚动条到底", c.lit_at_step + 1)));
        }
    }
}

TEST_F(DraggableRules, StopsAtTheHundredPageLimitWhenTheScrollbarNeverShows) {
    answer_clicks();
    tool::ScopedLogCapture capture;
    core::StopEvent stop_event;
    engine_->execute(stop_event);
    const auto log = capture.log().texts();
    EXPECT_EQ(actions_->drags, 100) << "page 100 still ends with its drag, then the limit ends the loop";
    EXPECT_TRUE(contains_line(log, "开始扫描第 100 页基质..."));
    EXPECT_FALSE(contains_line(log, "开始扫描第 101 页基质..."));
    const long limit = testing::index_of(log, "已达到最大页数限制 (100)，扫描停止。");
    ASSERT_GE(limit, 0);
    EXPECT_EQ(log[static_cast<std::size_t>(limit + 1)], "基质扫描完成。");
    EXPECT_EQ(count_prefix(log, "正在扫描第 "), 4500);
}

} // namespace
} // namespace gemsight::scanner
