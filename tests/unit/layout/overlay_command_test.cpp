#include "tool_runner.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using gemsight::tool::testing::run_command;

class OverlayCommandTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) /
               ("overlay_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write_png(const std::string& name, const cv::Mat& image) {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(cv::imencode(".png", image, bytes));
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    fs::path dir_;
};

TEST_F(OverlayCommandTest, DrawsTheLogicalLayoutOnTheScaledScreenshot) {
    const fs::path input =
        write_png("screen 2560x1440.png", cv::Mat(1440, 2560, CV_8UC3, cv::Scalar::all(100)));
    const fs::path output = dir_ / "out" / "overlay.png";
    const auto result = run_command("overlay", {input.string(), "-o", output.string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;

    const cv::Mat drawn = cv::imread(output.string(), cv::IMREAD_COLOR);
    ASSERT_EQ(drawn.size(), cv::Size(1920, 1080)); // the logical frame, as a capture is scaled
    const cv::Vec3b grey(100, 100, 100);
    // Region outlines cover their first and last pixel rows and columns, and nothing outside.
    EXPECT_NE(drawn.at<cv::Vec3b>(270, 1825), grey) << "LOCK_BUTTON_ROI corner";
    EXPECT_NE(drawn.at<cv::Vec3b>(1079, 100), grey) << "MASK_ESSENCE_REGION_UID bottom edge";
    EXPECT_NE(drawn.at<cv::Vec3b>(202, 124), grey) << "first grid click point";
    EXPECT_NE(drawn.at<cv::Vec3b>(950, 1453), grey) << "SCROLLBAR_CHECK_POS";
    EXPECT_EQ(drawn.at<cv::Vec3b>(298, 1828), grey) << "inside LOCK_BUTTON_ROI";
    EXPECT_EQ(drawn.at<cv::Vec3b>(1000, 1000), grey) << "screenshot content kept";
}

TEST_F(OverlayCommandTest, BadInvocationsFailWithAClearMessage) {
    const fs::path not_image = dir_ / "notes.png";
    std::ofstream(not_image) << "not an image";
    const fs::path valid = write_png("ok.png", cv::Mat(540, 960, CV_8UC3, cv::Scalar::all(0)));
    // A sliver a thousand times taller than wide would scale to a frame of gigabytes.
    const fs::path sliver = write_png("sliver.png", cv::Mat(3000, 3, CV_8UC3, cv::Scalar::all(0)));
    const std::string out = (dir_ / "o.png").string();
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string message;
    };
    const Case cases[] = {
        {{valid.string()}, 2, "usage:"},
        {{valid.string(), "-o"}, 2, "usage:"},
        {{"-o", out}, 2, "usage:"},
        {{valid.string(), valid.string(), "-o", out}, 2, "usage:"},
        {{not_image.string(), "-o", out}, 2, "Failed to load image from the provided input."},
        {{(dir_ / "missing.png").string(), "-o", out}, 1, "missing.png"},
        {{sliver.string(), "-o", out}, 2, "is not a game window capture"},
    };
    for (const auto& c : cases) {
        const auto result = run_command("overlay", c.args);
        EXPECT_EQ(result.exit_code, c.exit_code) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
