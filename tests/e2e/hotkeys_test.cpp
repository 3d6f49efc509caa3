// The real gemsight binary on an X server of the test's own: keys pressed with XTest reach the program's
// hotkeys, which call its own API; Alt+Delete ends the program.
#include "gemsight_process.hpp"
#include "platform/x11/x11_keyboard_tools.hpp"
#include "private_x_server.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace gemsight::e2e {
namespace {

TEST(HotkeysEndToEnd, KeysReachTheApiAndAltDeleteEndsTheProgram) {
    // A display of the test's own: another gemsight on a shared display could hold the same keys.
    const test_support::PrivateXServer x_server;
    if (x_server.display().empty()) {
        if (std::getenv("GEMSIGHT_TEST_DISPLAY_PROVIDED") != nullptr) {
            FAIL() << "cannot start Xvfb (scripts/install-deps installs it)";
        }
        GTEST_SKIP() << "cannot start Xvfb";
    }
    PrivateRoot root;
    GemsightProcess process(LaunchOptions{.executable = root.executable(),
                                          .working_dir = root.dir(),
                                          .environment = {{"DISPLAY", x_server.display()},
                                                          {"GEMSIGHT_API_PORT", "0"},
                                                          {"GEMSIGHT_LOG_LEVEL", "DEBUG"}}});
    // The hotkeys are bound in the start half, before the server reports where it listens.
    const auto port = process.wait_for_port(60s);
    ASSERT_TRUE(port.has_value()) << process.output();
    ASSERT_NE(process.output().find("全局热键已注册"), std::string::npos) << process.output();

    platform::x11::XTestKeyboard keyboard(x_server.display());
    keyboard.press("]");
    // Whatever the API answers, the press went to the port actually bound and the handler ended.
    const std::string toggle_url = "http://localhost:" + std::to_string(*port) + "/api/toggle_scanning";
    ASSERT_TRUE(process.wait_for_line(std::regex("(检测到 \"\\]\" 键，切换自动点击状态)")))
        << process.output();
    ASSERT_TRUE(process.wait_for_line(std::regex("(热键 \"\\]\" 处理完成。)"))) << process.output();
    EXPECT_NE(process.output().find(toggle_url), std::string::npos) << process.output();

    keyboard.press("alt+delete");
    const auto code = process.wait_exit(30s);
    ASSERT_TRUE(code.has_value()) << "still running; output:\n" << process.output();
    EXPECT_EQ(*code, 0) << process.output();
    const std::string output = process.output();
    EXPECT_NE(output.find("检测到 \"alt+delete\"，正在退出程序..."), std::string::npos) << output;
    EXPECT_NE(output.find("成功发送请求到 http://localhost:" + std::to_string(*port) + "/api/exit"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("全局热键已注销"), std::string::npos) << output;
    EXPECT_NE(output.find("程序已退出。"), std::string::npos) << output;
}

} // namespace
} // namespace gemsight::e2e
