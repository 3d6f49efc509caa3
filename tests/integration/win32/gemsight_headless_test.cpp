// gemsight.exe from start to exit on Windows, headless (Wine without a display): it answers
// /api/version, exits with code 0 on /api/exit after its whole shutdown, and writes its logs beside
// the executable.
#include "sim_game_window.hpp"

#include "http_test_client.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace gemsight::testing {
namespace {

using test_support::http_request;
using test_support::HttpReply;

// A root of its own: the executable (and any DLLs beside it) and its resources copied into a scratch
// directory, as an installation lays them out, so the run's config.json and logs land there and not
// in the build or source tree.
std::filesystem::path private_root(const ScratchDir& dir) {
    const auto executable = gemsight_path();
    for (const auto& entry : std::filesystem::directory_iterator(executable.parent_path())) {
        if (entry.path() == executable || entry.path().extension() == ".dll") {
            std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
        }
    }
    std::filesystem::copy(executable.parent_path() / "resources", dir.path() / "resources",
                          std::filesystem::copy_options::recursive);
    return dir.path() / executable.filename();
}

TEST(Win32GemsightHeadless, AnswersVersionAndExitsWithCodeZeroOnExit) {
    ScratchDir dir;
    const auto executable = private_root(dir);
    Win32ChildProcess gemsight({executable.string()},
                               {{"DISPLAY", std::nullopt},
                                {"WAYLAND_DISPLAY", std::nullopt},
                                {"GEMSIGHT_API_HOST", "127.0.0.1"},
                                {"GEMSIGHT_API_PORT", "0"},
                                {"GEMSIGHT_LOG_LEVEL", "INFO"}},
                               dir.path(), ErrorStream::with_output);
    const auto listening = gemsight.wait_for_line_containing("Listening on http://", 120s);
    ASSERT_TRUE(listening.has_value()) << gemsight.all_output() << gemsight.error_output();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(*listening, match, std::regex(R"(Listening on http://\S+:(\d+))")));
    const auto port = static_cast<std::uint16_t>(std::stoi(match[1].str()));

    const HttpReply version = http_request(port, "GET", "/api/version");
    EXPECT_EQ(version.status, 200);
    const std::string expected_version = std::string(GEMSIGHT_PROJECT_VERSION).empty()
                                             ? "null"
                                             : "\"" + std::string(GEMSIGHT_PROJECT_VERSION) + "\"";
    EXPECT_EQ(version.body, expected_version);

    const HttpReply exit_reply = http_request(port, "POST", "/api/exit");
    EXPECT_EQ(exit_reply.status, 200);
    EXPECT_EQ(exit_reply.body, "null");
    EXPECT_EQ(gemsight.wait_exit(60s), 0) << gemsight.all_output() << gemsight.error_output();

    std::string output = gemsight.all_output();
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    EXPECT_TRUE(output.ends_with("程序已退出。")) << output;
    EXPECT_NE(output.find("全局热键已注册"), std::string::npos) << "the hook was installed headless too";
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "logs"));
}

} // namespace
} // namespace gemsight::testing
