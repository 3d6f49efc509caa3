// One 45-cell page scanned by the production ScannerEngine through the X11 desktop against
// `norvane-sim window` in real time. The iteration time is the scan's wall time; the counters give
// the sum of the fixed waits the engine asked for and the overhead above them (goal: <= 3 %), and
// how much of that overhead is sleeps waking late (scheduling on a busy machine).
// Needs an X display with a window manager (DISPLAY); run it as scripts/test does for the tests.
#include "gemsight_tool/sim_run_support.hpp"

#include "logging/log_core.hpp"
#include "platform/clock.hpp"
#include "platform/native_desktop.hpp"
#include "settings/user_setting_manager.hpp"
#include "window/window_manager.hpp"
#include "wiring/engine_factory.hpp"
#include "wiring/recognition_providers.hpp"

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// `norvane-sim window` with one page of essences, up until its first frame is on screen.
class GameWindowProcess {
public:
    explicit GameWindowProcess(int seed) {
        std::array<int, 2> out{};
        if (::pipe(out.data()) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string seed_text = std::to_string(seed);
        const std::string data = std::string(GEMSIGHT_SOURCE_DIR) + "/resources/data/v2";
        std::vector<std::string> args{NORVANE_SIM_PATH, "window",  "--resolution", "1920x1080", "--seed",
                                      seed_text,        "--count", "45",           "--data",    data};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The "ready" line; a blocking read is the wait for the first frame.
        char c = 0;
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') {
        }
        ::close(out[0]);
    }
    ~GameWindowProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    GameWindowProcess(const GameWindowProcess&) = delete;
    GameWindowProcess& operator=(const GameWindowProcess&) = delete;
    [[nodiscard]] bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

void BM_LivePageScan(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("needs an X display with a window manager (DISPLAY)");
        return;
    }
    gemsight::logging::remove_default_sink();
    const auto ctx = gemsight::wiring::get_scanner_context_dep();
    gemsight::tool::TemporarySettingsFile settings_file;
    auto settings = std::make_shared<gemsight::settings::UserSettingManager>(settings_file.path());
    auto setting = settings->get_user_setting();
    setting.auto_page_flip = false; // exactly the visible page: 45 cells
    settings->update_from_user_setting(setting);
    auto desktop = gemsight::platform::create_native_desktop();

    double waits_total = 0;
    double wall_total = 0;
    double overshoot_total = 0; // how late the sleeps woke: the machine's scheduling, not the scan
    int seed = 40;
    for (auto _ : state) {
        const GameWindowProcess game(seed++);
        if (!game.running()) {
            state.SkipWithError("norvane-sim window did not start");
            return;
        }
        auto manager =
            std::make_shared<gemsight::window::WindowManager>(desktop, std::vector<std::string>{"Norvane"});
        double waits = 0;
        auto engine = gemsight::wiring::build_scanner_engine(
            ctx, manager, settings, gemsight::wiring::resolution_profile_for_window(*manager),
            [&waits, &overshoot_total](double seconds) {
                waits += seconds;
                const auto before = std::chrono::steady_clock::now();
                gemsight::platform::system_clock().sleep_seconds(seconds);
                overshoot_total +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count() -
                    seconds;
            });
        gemsight::core::StopEvent stop_event;
        const auto started = std::chrono::steady_clock::now();
        engine->execute(stop_event);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(wall);
        waits_total += waits;
        wall_total += wall;
    }
    state.counters["waits_s"] = benchmark::Counter(waits_total, benchmark::Counter::kAvgIterations);
    state.counters["overhead_s"] =
        benchmark::Counter(wall_total - waits_total, benchmark::Counter::kAvgIterations);
    state.counters["late_wakeups_s"] =
        benchmark::Counter(overshoot_total, benchmark::Counter::kAvgIterations);
    state.counters["overhead_pct"] = waits_total > 0 ? 100.0 * (wall_total - waits_total) / waits_total : 0.0;
}

BENCHMARK(BM_LivePageScan)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

} // namespace
