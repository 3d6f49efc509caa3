// gemsight-tool preflight as a process: its JSON is the in-process preflight's, its exit code says
// whether a check failed, and bad arguments are refused before anything is looked at.
#include "preflight/preflight_runner.hpp"

#include "platform/fake/fake_desktop.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/render/offline_renderer.hpp"
#include "wiring/preflight_providers.hpp"
#include "wiring/recognition_providers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace gemsight::preflight {
namespace {

struct ToolRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

class PreflightCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("gemsight-preflight-tool-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // The arguments are this test's own file names and fixed words: nothing needs quoting.
    ToolRun run(const std::string& arguments) const {
        const std::filesystem::path err = dir_ / "stderr.txt";
        const std::string command =
            std::string(GEMSIGHT_TOOL_PATH) + " preflight " + arguments + " 2>" + err.string();
        ToolRun result;
        FILE* pipe = ::popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        if (pipe == nullptr) {
            return result;
        }
        char buffer[4096];
        std::size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            result.out.append(buffer, read);
        }
        const int status = ::pclose(pipe);
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        result.err = text.str();
        return result;
    }

    std::filesystem::path write_capture(const std::string& name, sim::Screen screen, core::Size size,
                                        int brightness = 0) const {
        auto data =
            std::make_shared<const sim::SimGameData>(sim::SimGameData::load(wiring::static_game_data_dir()));
        sim::NorvaneGame game = sim::NorvaneGame::generate(data, {.count = 20, .seed = 9});
        game.set_screen(screen);
        game.select(2);
        sim::Degradation degradation;
        degradation.brightness = brightness;
        const std::filesystem::path path = dir_ / name;
        EXPECT_TRUE(cv::imwrite(path.string(), sim::render_offline(game, size, degradation).image));
        return path;
    }

    std::filesystem::path dir_;
};

// The same checks in this process, with the program's own templates, on the same image.
nlohmann::ordered_json in_process(const std::filesystem::path& image, PreflightScreen screen) {
    const cv::Mat capture = cv::imread(image.string(), cv::IMREAD_COLOR);
    platform::fake::FakeDesktop desktop(platform::fake::FakeDesktop::Options{.screen_size = {2560, 1440}});
    desktop.add_window({.title = "Norvane",
                        .client_size = {capture.cols, capture.rows},
                        .foreground = true,
                        .image = capture});
    DesktopGameWindowProbe probe(std::make_shared<window::WindowManager>(
        std::shared_ptr<platform::Desktop>(&desktop, [](platform::Desktop*) {}),
        std::vector<std::string>{"Norvane"}));
    const PreflightMatchers matchers = wiring::get_preflight_matchers();
    return run_preflight(probe, screen, matchers, {}, *wiring::get_static_game_data()).to_json();
}

// Everything but the moment and the time taken.
nlohmann::json without_timing(nlohmann::json answer) {
    answer.erase("checked_at");
    answer.erase("elapsed_ms");
    return answer;
}

TEST_F(PreflightCommand, PrintsTheSameJsonAsTheProgramAndExitsByTheWorstStatus) {
    const auto clean = write_capture("clean.png", sim::Screen::essence, {2560, 1440});
    const auto config = dir_ / "config.json";
    std::ofstream(config) << "{}";
    ToolRun run = this->run("--image " + clean.string() + " --config " + config.string());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    auto answer = nlohmann::json::parse(run.out);
    EXPECT_EQ(answer["status"], "ok");
    EXPECT_EQ(without_timing(answer), without_timing(in_process(clean, PreflightScreen::essence)));

    // A check that fails makes the exit code 1; the JSON still lists every check.
    run = this->run("--image " + clean.string() + " --config " + config.string() + " --screen delivery");
    EXPECT_EQ(run.exit_code, 1);
    answer = nlohmann::json::parse(run.out);
    EXPECT_EQ(answer["screen"], "delivery");
    EXPECT_EQ(answer["checks"].size(), 8u);
    EXPECT_EQ(without_timing(answer), without_timing(in_process(clean, PreflightScreen::delivery)));

    const auto dark = write_capture("dark.png", sim::Screen::essence, {1920, 1080}, -250);
    run = this->run("--image " + dark.string() + " --config " + config.string());
    EXPECT_EQ(run.exit_code, 1);
    answer = nlohmann::json::parse(run.out);
    EXPECT_EQ(answer["checks"][3]["id"], "capture");
    EXPECT_EQ(answer["checks"][3]["reason"], "black");
}

TEST_F(PreflightCommand, SettingsComeFromTheFileNamed) {
    const auto clean = write_capture("clean.png", sim::Screen::essence, {1920, 1080});
    const auto config = dir_ / "config.json";
    std::ofstream(config) << R"({"treasure_action": "keep", "trash_action": "keep"})";
    const ToolRun run = this->run("--image " + clean.string() + " --config " + config.string());
    EXPECT_EQ(run.exit_code, 0) << run.err; // a warning is not a failure
    const auto answer = nlohmann::json::parse(run.out);
    EXPECT_EQ(answer["status"], "warn");
    EXPECT_EQ(answer["checks"].back()["id"], "settings");
    EXPECT_EQ(answer["checks"].back()["reason"], "changes_nothing");
}

TEST_F(PreflightCommand, BadArgumentsAreRefusedWithExitCode2) {
    const auto clean = write_capture("clean.png", sim::Screen::essence, {1920, 1080});
    struct Case {
        std::string arguments;
        std::string message;
    };
    for (const Case& c :
         {Case{"--screen inventory", "invalid --screen 'inventory'"},
          Case{"--screen", "--screen needs a value"},
          Case{"--image " + (dir_ / "missing.png").string(), "missing.png"},
          Case{"--image " + clean.string() + " --frobnicate", "unexpected argument '--frobnicate'"},
          Case{"--image " + clean.string() + " --config " + (dir_ / "none.json").string(),
               "cannot read settings file"}}) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = this->run(c.arguments);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace gemsight::preflight
