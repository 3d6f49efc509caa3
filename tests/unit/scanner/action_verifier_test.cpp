// Click verification against a scripted lock button: which state each look shows decides whether
// the click is confirmed at once, late, after a second click, or not at all, and never clicks blind.
#include "scanner/action_verifier.hpp"

#include "layout/resolution_1080p.hpp"
#include "recognition/tasks/factories.hpp"
#include "recognition/tasks/profiles.hpp"
#include "support/utf8_test_files.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <deque>
#include <filesystem>

namespace gemsight::scanner {
namespace {

namespace fs = std::filesystem;
namespace tasks = recognition::tasks;

enum class Look { on, off, unknown };

// The lock button region shows the next scripted look on every capture; clicks and waits are counted.
class ScriptedButton final : public core::ImageSource, public core::WindowActions {
public:
    ScriptedButton(cv::Mat on, cv::Mat off, std::deque<Look> looks)
        : on_(std::move(on)), off_(std::move(off)), looks_(std::move(looks)) {}

    cv::Mat screenshot(const std::optional<core::Region>& region) override {
        ++captures;
        EXPECT_TRUE(region.has_value()) << "only the button is captured, never the frame";
        const Look look = looks_.empty() ? Look::unknown : looks_.front();
        if (!looks_.empty()) {
            looks_.pop_front();
        }
        cv::Mat image(region->height(), region->width(), CV_8UC3, cv::Scalar(40, 40, 40));
        if (look != Look::unknown) {
            cv::Mat bgr;
            cv::cvtColor(look == Look::on ? on_ : off_, bgr, cv::COLOR_GRAY2BGR);
            bgr.copyTo(image(cv::Rect(2, 2, bgr.cols, bgr.rows)));
        }
        return image;
    }
    core::Size get_client_size() override { return {1920, 1080}; }
    bool target_exists() override { return true; }
    bool target_is_active() override { return true; }
    bool restore() override { return false; }
    bool activate() override { return false; }
    bool show() override { return false; }
    void click(int x, int y) override { clicks.emplace_back(x, y); }
    void wait(double seconds) override { waited += seconds; }
    core::DragResult progressive_drag(int, int, int, int, int, double,
                                      const core::DragStepCallback&) override {
        return {};
    }

    int captures = 0;
    double waited = 0.0;
    std::vector<std::pair<int, int>> clicks;

private:
    cv::Mat on_;
    cv::Mat off_;
    std::deque<Look> looks_;
};

cv::Mat noise(int seed) {
    cv::Mat image(28, 28, CV_8UC1);
    cv::RNG rng(static_cast<std::uint64_t>(seed));
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

class ActionVerifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("gemsight_verifier_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(dir_ / "templates/screenshot");
        int seed = 7;
        for (const char* name : {"已锁定", "未锁定", "已弃用", "未弃用"}) {
            templates_[name] = noise(++seed);
            test_support::write_png(dir_ / "templates/screenshot" /
                                        test_support::utf8_path(std::string(name) + ".png"),
                                    templates_[name]);
        }
        ctx_.lock_status_recognizer =
            tasks::prepare_recognizer("LockStatusRecognizer", tasks::build_lock_status_profile(dir_));
        ctx_.abandon_status_recognizer =
            tasks::prepare_recognizer("AbandonStatusRecognizer", tasks::build_abandon_status_profile(dir_));
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::map<std::string, cv::Mat> templates_;
    fs::path dir_;
    ScannerContext ctx_;
    layout::Resolution1080p profile_;
};

TEST_F(ActionVerifierTest, EachLookSequenceEndsAsTheRulesSay) {
    using enum Look;
    using enum VerificationOutcome;
    struct Case {
        const char* name;
        std::deque<Look> looks; // what each capture after the first click shows
        VerificationOutcome outcome;
        int clicks;
    };
    const Case cases[] = {
        {"toggled at once", {on}, verified, 1},
        {"late by one look", {off, on}, verified_late, 1},
        {"a banner passes first", {unknown, unknown, on}, verified_late, 1},
        {"lost, the second click takes", {off, off, on}, verified_after_retry, 2},
        {"lost, the second click is late", {off, off, off, on}, verified_after_retry, 2},
        {"lost twice: failure", {off, off, off, off}, failed, 2},
        {"never readable: failure without a second click", {unknown, unknown, unknown, unknown}, failed, 1},
        {"readable old, then unreadable: no blind click",
         {off, unknown, unknown, unknown, unknown},
         failed,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedButton button(templates_.at("已锁定"), templates_.at("未锁定"), c.looks);
        ActionVerifier verifier(ctx_, button, button, profile_, 0.3);
        const ClickVerification result = verifier.click_and_verify(ActionType::CLICK_LOCK, true);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.clicks, c.clicks);
        ASSERT_EQ(static_cast<int>(button.clicks.size()), c.clicks);
        for (const auto& [x, y] : button.clicks) {
            EXPECT_EQ(x, profile_.LOCK_BUTTON_POS().x);
            EXPECT_EQ(y, profile_.LOCK_BUTTON_POS().y);
        }
    }
}

TEST_F(ActionVerifierTest, ReadsTheDeprecateButtonAndUnlockingWantsTheOffState) {
    ScriptedButton deprecate(templates_.at("已弃用"), templates_.at("未弃用"), {Look::on});
    ActionVerifier verifier(ctx_, deprecate, deprecate, profile_, 0.3);
    EXPECT_EQ(verifier.click_and_verify(ActionType::CLICK_ABANDON, true).outcome,
              VerificationOutcome::verified);
    EXPECT_EQ(deprecate.clicks.front().first, profile_.DEPRECATE_BUTTON_POS().x);

    ScriptedButton lock(templates_.at("已锁定"), templates_.at("未锁定"), {Look::off});
    ActionVerifier unlock(ctx_, lock, lock, profile_, 0.3);
    const auto result = unlock.click_and_verify(ActionType::CLICK_LOCK, false);
    EXPECT_EQ(result.outcome, VerificationOutcome::verified);
    EXPECT_DOUBLE_EQ(lock.waited, 0.3) << "a confirmed click costs its wait and one small capture";
    EXPECT_EQ(lock.captures, 1);
    EXPECT_EQ(to_string(VerificationOutcome::verified_after_retry), "retried");
}

} // namespace
} // namespace gemsight::scanner
