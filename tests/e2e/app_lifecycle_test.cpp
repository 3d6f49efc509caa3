// The gemsight process from start to exit: headless runs, signals, bad settings and the UI window.
#include "e2e/gemsight_process.hpp"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

namespace gemsight::e2e {
namespace {
namespace fs = std::filesystem;

const std::string EXPECTED_VERSION_JSON = std::string(GEMSIGHT_PROJECT_VERSION).empty()
                                              ? "null"
                                              : "\"" + std::string(GEMSIGHT_PROJECT_VERSION) + "\"";

class AppLifecycleTest : public ::testing::Test {
protected:
    PrivateRoot root_;

    // A headless start on an ephemeral port, with the root directory as working directory.
    std::unique_ptr<GemsightProcess> launch(std::map<std::string, std::optional<std::string>> env = {}) {
        env.emplace("DISPLAY", std::nullopt);
        env.emplace("WAYLAND_DISPLAY", std::nullopt);
        env.emplace("GEMSIGHT_API_PORT", "0");
        env.emplace("GEMSIGHT_LOG_LEVEL", "INFO");
        return std::make_unique<GemsightProcess>(
            LaunchOptions{.executable = root_.executable(), .working_dir = root_.dir(), .environment = env});
    }

    static void expect_clean_exit(GemsightProcess& process) {
        const auto code = process.wait_exit();
        ASSERT_TRUE(code.has_value()) << "still running; output:\n" << process.output();
        EXPECT_EQ(*code, 0) << process.output();
        // The shutdown ran to its end: the last line is the farewell.
        std::string output = process.output();
        while (!output.empty() && output.back() == '\n') {
            output.pop_back();
        }
        EXPECT_TRUE(output.ends_with("程序已退出。")) << output;
    }
};

TEST_F(AppLifecycleTest, HeadlessStartAnswersThenExitsThroughTheApi) {
    auto process = launch();
    const auto port = process->wait_for_port();
    ASSERT_TRUE(port.has_value()) << process->output();
    EXPECT_TRUE(
        process->wait_for_line(std::regex("请在浏览器中打开：http://localhost:" + std::to_string(*port))));

    const HttpReply version = http_request(*port, "GET", "/api/version");
    EXPECT_EQ(version.status, 200);
    EXPECT_EQ(version.body, EXPECTED_VERSION_JSON);

    const HttpReply page = http_request(*port, "GET", "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<title>Gemsight</title>"), std::string::npos);

    const HttpReply exit_reply = http_request(*port, "POST", "/api/exit");
    EXPECT_EQ(exit_reply.status, 200);
    EXPECT_EQ(exit_reply.body, "null");
    expect_clean_exit(*process);

    const std::string& out = process->output();
    EXPECT_NE(out.find("Server configuration: log_level='INFO'"), std::string::npos);
    EXPECT_NE(out.find("Gemsight已启动"), std::string::npos);
    EXPECT_LT(out.find("正在执行程序退出流程..."), out.find("Webview 窗口已关闭，正在退出程序..."));
    // Logs go to the root directory beside the executable, not the build tree.
    EXPECT_TRUE(fs::is_directory(root_.dir() / "logs"));
}

class SignalExitTest : public AppLifecycleTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalExitTest, SignalShutsDownCleanly) {
    auto process = launch();
    const auto port = process->wait_for_port();
    ASSERT_TRUE(port.has_value()) << process->output();
    ASSERT_TRUE(process->wait_for_line(std::regex("正在启动 UI 界面")));
    process->send_signal(GetParam());
    expect_clean_exit(*process);
    EXPECT_NE(process->output().find("Application shutdown"), std::string::npos) << process->output();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalExitTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

struct BadSetting {
    const char* name;
    const char* variable;
    const char* value;
    bool in_dotenv;
};

class BadSettingTest : public AppLifecycleTest, public ::testing::WithParamInterface<BadSetting> {};

TEST_P(BadSettingTest, StopsBeforeAnythingStartsAndNamesSettingAndValue) {
    const auto& c = GetParam();
    std::map<std::string, std::optional<std::string>> env;
    if (c.in_dotenv) {
        std::ofstream(root_.dir() / ".env") << "# written by the test\n"
                                            << c.variable << "=" << c.value << "\n";
        env[c.variable] = std::nullopt; // the environment would win over the file
    } else {
        env[c.variable] = c.value;
    }
    auto process = launch(env);
    const auto code = process->wait_exit();
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    const std::string& out = process->output();
    EXPECT_NE(out.find(c.variable), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("'") + c.value + "'"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(root_.dir() / "logs")) << "logging started before the configuration was checked";
}

INSTANTIATE_TEST_SUITE_P(Values, BadSettingTest,
                         ::testing::Values(BadSetting{"port_env", "GEMSIGHT_API_PORT", "http", false},
                                           BadSetting{"port_dotenv", "GEMSIGHT_API_PORT", "99999", true},
                                           BadSetting{"level_lower_case", "GEMSIGHT_LOG_LEVEL", "debug",
                                                      false},
                                           BadSetting{"bool_dotenv", "GEMSIGHT_DEV_MODE", "sometimes", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppLifecycleTest, DotenvInWorkingDirectoryTurnsOnDevModeWithoutFrontEnd) {
    std::ofstream(root_.dir() / ".env") << "export gemsight_dev_mode=TRUE\nGEMSIGHT_API_HOST='127.0.0.1'\n";
    auto process = launch();
    const auto port = process->wait_for_port();
    ASSERT_TRUE(port.has_value()) << process->output();
    EXPECT_NE(process->output().find("Listening on http://127.0.0.1:"), std::string::npos)
        << process->output();
    EXPECT_EQ(http_request(*port, "GET", "/").status, 404); // no front end in development mode
    EXPECT_EQ(http_request(*port, "GET", "/api/version").status, 200);
    process->send_signal(SIGTERM);
    expect_clean_exit(*process);
}

TEST_F(AppLifecycleTest, PortAlreadyInUseFailsTheStart) {
    auto first = launch();
    const auto port = first->wait_for_port();
    ASSERT_TRUE(port.has_value()) << first->output();

    PrivateRoot other_root;
    GemsightProcess second(LaunchOptions{
        .executable = other_root.executable(),
        .working_dir = other_root.dir(),
        .environment = {{"DISPLAY", std::nullopt}, {"GEMSIGHT_API_PORT", std::to_string(*port)}}});
    const auto code = second.wait_exit();
    ASSERT_TRUE(code.has_value()) << second.output();
    EXPECT_EQ(*code, 1) << second.output();

    EXPECT_EQ(http_request(*port, "GET", "/api/version").status, 200);
    first->send_signal(SIGTERM);
    expect_clean_exit(*first);
}

// --- The UI window on a real X server -----------------------------------------------------------

std::optional<std::string> window_title(Display* display, Window window) {
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        std::string title(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    return std::nullopt;
}

// Depth-first over the tree: window managers put clients inside frames.
bool has_window_titled(Display* display, Window window, const std::string& title) {
    if (window_title(display, window) == title) {
        return true;
    }
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root_return, &parent, &children, &count) == 0) {
        return false;
    }
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        found = has_window_titled(display, children[i], title);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Polls the window tree until the title appears (or disappears): X offers no event for "a window
// with this title exists", and mapping happens in another process.
bool wait_for_window(const std::string& title, bool present, std::chrono::milliseconds timeout) {
    // Windows come and go while the tree is walked; a BadWindow then is expected, not fatal.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool matched = false;
    while (!(matched = has_window_titled(display, DefaultRootWindow(display), title) == present) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    XCloseDisplay(display);
    return matched;
}

TEST_F(AppLifecycleTest, UiWindowShowsItsTitleAndClosesOnExit) {
    const char* display_name = std::getenv("DISPLAY");
    Display* probe = display_name != nullptr ? XOpenDisplay(display_name) : nullptr;
    if (probe == nullptr) {
        if (std::getenv("GEMSIGHT_TEST_DISPLAY_PROVIDED") != nullptr) {
            FAIL() << "the test script promised a display, but DISPLAY cannot be opened";
        }
        GTEST_SKIP() << "needs an X display (run under scripts/test, or set DISPLAY)";
    }
    XCloseDisplay(probe);

    GemsightProcess process(LaunchOptions{.executable = root_.executable(),
                                          .working_dir = root_.dir(),
                                          .environment = {{"GEMSIGHT_API_PORT", "0"}}});
    const auto port = process.wait_for_port(60s);
    ASSERT_TRUE(port.has_value()) << process.output();
    const std::string version = GEMSIGHT_PROJECT_VERSION;
    // The title is built from the configured port, which is 0 here.
    const std::string title =
        (version.empty() ? "Gemsight" : "Gemsight v" + version) + " (http://localhost:0)";
    ASSERT_TRUE(wait_for_window(title, true, 30s)) << process.output();
    EXPECT_EQ(process.output().find("无界面模式"), std::string::npos);

    EXPECT_EQ(http_request(*port, "POST", "/api/exit").status, 200);
    expect_clean_exit(process);
    EXPECT_TRUE(wait_for_window(title, false, 10s));
}

} // namespace
} // namespace gemsight::e2e
