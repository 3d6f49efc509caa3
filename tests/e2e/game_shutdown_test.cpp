// Starts racing the program's exit, with the real game window on a desktop of the test's own: a signal
// or the exit request ends the program cleanly, and no task begins behind it.
#include "e2e/game_desktop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <future>
#include <regex>
#include <string>
#include <vector>

namespace gemsight::e2e {
namespace {

enum class ExitBy { signal, api };

// Where `needle` first occurs in `text` at or after `from`; npos when it does not.
std::size_t find_from(const std::string& text, const std::string& needle, std::size_t from) {
    return from == std::string::npos ? std::string::npos : text.find(needle, from);
}

class ShutdownRace : public ::testing::TestWithParam<ExitBy> {};

TEST_P(ShutdownRace, StartsRacingTheExitBeginNoTaskAndTheProgramEndsCleanly) {
    GameDesktop desktop;
    GEMSIGHT_REQUIRE_DESKTOP(desktop);
    auto game = desktop.open_game({.resolution = {1920, 1080}, .seed = 51, .count = 60});
    auto& gemsight = desktop.gemsight();

    // Toggles back to back from several callers, as the UI and the hotkeys can, until the server is
    // gone: some are in flight whenever the exit begins.
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::vector<std::future<void>> togglers;
    for (int i = 0; i < 4; ++i) {
        togglers.push_back(std::async(std::launch::async, [&] {
            while (!done.load()) {
                if (desktop.post_json("/api/toggle_scanning", {{"task_type", "essence"}}) == 0) {
                    return; // the server has stopped listening
                }
                ++answered;
            }
        }));
    }
    ASSERT_TRUE(gemsight.wait_for_line(std::regex("(Starting scanner thread\\.)"))) << gemsight.output();

    const std::string trigger_line =
        GetParam() == ExitBy::signal ? "Received signal" : "正在执行程序退出流程...";
    if (GetParam() == ExitBy::signal) {
        gemsight.send_signal(SIGTERM);
    } else {
        EXPECT_EQ(desktop.post_json("/api/exit", nlohmann::json::object()), 200);
    }
    const auto code = gemsight.wait_exit(std::chrono::seconds(60));
    done = true;
    for (auto& toggler : togglers) {
        toggler.get();
    }
    ASSERT_TRUE(code.has_value()) << "still running; output:\n" << gemsight.output();
    EXPECT_EQ(*code, 0) << gemsight.output();

    std::string output = gemsight.output();
    while (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    EXPECT_TRUE(output.ends_with("程序已退出。")) << output;
    const std::size_t trigger = output.find(trigger_line);
    ASSERT_NE(trigger, std::string::npos) << output;
    EXPECT_EQ(find_from(output, "Starting scanner thread.", trigger), std::string::npos)
        << "a task started after the exit began (" << answered.load() << " toggles answered):\n"
        << output.substr(trigger);
}

INSTANTIATE_TEST_SUITE_P(Exit, ShutdownRace, ::testing::Values(ExitBy::signal, ExitBy::api),
                         [](const auto& info) {
                             return info.param == ExitBy::signal ? "Signal" : "ExitRequest";
                         });

// The desktop's X server dies mid-scan: the task ends and the program shuts down in order, with a line
// that says why and a failure exit code, instead of Xlib ending the process from inside a call.
TEST(XServerLoss, LosingTheXServerMidScanEndsTheTaskAndTheProgramInOrder) {
    GameDesktop desktop;
    GEMSIGHT_REQUIRE_DESKTOP(desktop);
    auto game = desktop.open_game({.resolution = {1920, 1080}, .seed = 52, .count = 60});
    auto& gemsight = desktop.gemsight();
    ASSERT_EQ(desktop.post_json("/api/toggle_scanning", {{"task_type", "essence"}}), 200);
    // Mid-scan: the first essence has been read, and the scan is clicking its way through the list.
    ASSERT_TRUE(gemsight.wait_for_line(std::regex("(已识别当前基质)"), 30s)) << gemsight.output();

    desktop.kill_x_server();
    const auto code = gemsight.wait_exit(std::chrono::seconds(60));
    ASSERT_TRUE(code.has_value()) << "still running; output:\n" << gemsight.output();
    EXPECT_EQ(*code, 1) << gemsight.output();

    std::string output = gemsight.output();
    while (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    // The exit line closes the shutdown (a task that ended on its own error may still be writing its
    // report beside it).
    EXPECT_NE(output.rfind("程序已退出。"), std::string::npos) << output;
    const std::size_t loss = output.find("lost the connection to the X server");
    ASSERT_NE(loss, std::string::npos) << output;
    // Said once, though every connection to the server meets it; the task ended before the exit line.
    EXPECT_EQ(find_from(output, "lost the connection to the X server", loss + 1), std::string::npos)
        << output;
    const std::size_t task_end = std::min(find_from(output, "Scanner thread joined.", loss),
                                          find_from(output, "Exception in thread ScannerThread", loss));
    EXPECT_LT(task_end, output.rfind("程序已退出。")) << output.substr(loss);
}

} // namespace
} // namespace gemsight::e2e
