// gemsight.exe with an Edge that ends right after its start (an elevated start makes Edge hand the
// window to a de-elevated copy of itself): that is a failed launch, so the page goes to the default
// browser and Gemsight runs on, rather than take the early exit for the player closing the UI.
#include "sim_game_window.hpp"
#include "win32_child_process.hpp"

#include "http_test_client.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

namespace gemsight::testing {
namespace {

using test_support::http_request;
using test_support::HttpReply;

std::filesystem::path copy_root(const ScratchDir& dir) {
    const auto executable = gemsight_path();
    const auto root = dir.path() / "gemsight";
    std::filesystem::create_directories(root);
    for (const auto& entry : std::filesystem::directory_iterator(executable.parent_path())) {
        if (entry.path() == executable || entry.path().extension() == ".dll") {
            std::filesystem::copy_file(entry.path(), root / entry.path().filename());
        }
    }
    std::filesystem::copy(executable.parent_path() / "resources", root / "resources",
                          std::filesystem::copy_options::recursive);
    return root / executable.filename();
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Win32GemsightEdge, AnEdgeThatExitsRightAfterItsStartIsAFailedLaunchNotAClose) {
    ScratchDir dir;
    const auto executable = copy_root(dir);
    // The stub is the only Edge to be found: the per-user install folder under LOCALAPPDATA.
    const auto local_app_data = dir.path() / "local";
    const auto edge_dir = local_app_data / "Microsoft" / "Edge" / "Application";
    std::filesystem::create_directories(edge_dir);
    std::filesystem::copy_file(native_path(GEMSIGHT_STUB_EDGE_PATH), edge_dir / "msedge.exe");
    const auto stub_log = dir.path() / "edge.log";
    const auto nowhere = dir.path() / "no-programs";

    Win32ChildProcess gemsight({executable.string()},
                               {{"LOCALAPPDATA", local_app_data.string()},
                                {"ProgramFiles", nowhere.string()},
                                {"ProgramFiles(x86)", nowhere.string()},
                                {"STUB_EDGE_LOG", stub_log.string()},
                                // No real browser from the fallback: Wine's opener of URLs is left out.
                                {"WINEDLLOVERRIDES", "mscoree,mshtml=;winebrowser.exe=d"},
                                {"GEMSIGHT_API_HOST", "127.0.0.1"},
                                {"GEMSIGHT_API_PORT", "0"},
                                {"GEMSIGHT_LOG_LEVEL", "DEBUG"}},
                               dir.path(), ErrorStream::with_output);
    const auto listening = gemsight.wait_for_line_containing("Listening on http://", 120s);
    ASSERT_TRUE(listening.has_value()) << gemsight.all_output();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(*listening, match, std::regex(R"(Listening on http://\S+:(\d+))")));
    const auto port = static_cast<std::uint16_t>(std::stoi(match[1].str()));

    const auto fallback = gemsight.wait_for_line_containing("改用默认浏览器打开界面", 60s);
    ASSERT_TRUE(fallback.has_value()) << gemsight.all_output();
    // The browser was tried (and, with the opener left out, reported as not opened).
    EXPECT_TRUE(gemsight.wait_for_line_containing("浏览器", 30s).has_value()) << gemsight.all_output();
    const std::string launched = read_text(stub_log);
    EXPECT_NE(launched.find("started: "), std::string::npos) << launched;
    EXPECT_NE(launched.find("--do-not-de-elevate"), std::string::npos) << launched;

    // Still running: not shut down as though the player had closed the window.
    EXPECT_EQ(http_request(port, "GET", "/api/version").status, 200) << gemsight.all_output();
    EXPECT_EQ(gemsight.all_output().find("Webview 窗口已关闭"), std::string::npos) << gemsight.all_output();
    const HttpReply exit_reply = http_request(port, "POST", "/api/exit");
    EXPECT_EQ(exit_reply.status, 200);
    EXPECT_EQ(gemsight.wait_exit(60s), 0) << gemsight.all_output();
}

} // namespace
} // namespace gemsight::testing
