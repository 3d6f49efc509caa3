#include "preflight/client_size_check.hpp"

#include <gtest/gtest.h>

#include <string>

namespace gemsight::preflight {
namespace {

struct SizeCase {
    core::Size size;
    CheckStatus status;
    std::string reason;
};

class ClientSizeCheck : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ClientSizeCheck, AgainstTheLayoutsRange) {
    const SizeCase& c = GetParam();
    const CheckResult result = check_client_size(c.size);
    EXPECT_EQ(result.status, c.status) << c.size;
    EXPECT_EQ(result.reason, c.reason) << c.size;
    if (c.reason == "below_minimum") {
        // The player learns the size to reach.
        EXPECT_NE(result.message.en.find("960x540"), std::string::npos) << result.message.en;
        EXPECT_NE(result.message.zh_cn.find("960x540"), std::string::npos);
        EXPECT_NE(result.fix->en.find("960x540"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ClientSizeCheck,
    ::testing::Values(
        // Every size the scaling table lists is supported.
        SizeCase{{1920, 1080}, CheckStatus::ok, "ok"}, SizeCase{{2560, 1440}, CheckStatus::ok, "ok"},
        SizeCase{{3840, 2160}, CheckStatus::ok, "ok"}, SizeCase{{1280, 720}, CheckStatus::ok, "ok"},
        SizeCase{{960, 540}, CheckStatus::ok, "ok"}, SizeCase{{1366, 768}, CheckStatus::ok, "ok"},
        SizeCase{{3440, 1440}, CheckStatus::ok, "ok"}, SizeCase{{5120, 1440}, CheckStatus::ok, "ok"},
        SizeCase{{1680, 1050}, CheckStatus::ok, "ok"}, SizeCase{{1024, 768}, CheckStatus::ok, "ok"},
        // Below the smallest on the axis the scaling follows: the height on wide windows, the width on
        // narrow ones.
        SizeCase{{959, 539}, CheckStatus::fail, "below_minimum"},
        SizeCase{{1600, 500}, CheckStatus::fail, "below_minimum"},
        SizeCase{{900, 700}, CheckStatus::fail, "below_minimum"},
        SizeCase{{0, 0}, CheckStatus::fail, "below_minimum"},
        SizeCase{{1920, 0}, CheckStatus::fail, "below_minimum"},
        // Outside 4:3 .. 32:9.
        SizeCase{{1280, 1024}, CheckStatus::warn, "unusual_aspect_ratio"},
        SizeCase{{1200, 1200}, CheckStatus::warn, "unusual_aspect_ratio"},
        SizeCase{{2400, 600}, CheckStatus::warn, "unusual_aspect_ratio"}));

} // namespace
} // namespace gemsight::preflight
