// One simulated game on a fake desktop, driven through the production engine stack (window
// manager, actions adapter, scaling pair, engines) in virtual time, with the run's log captured.
// Shared by the sim-scan / sim-claim commands and the engine tests.
#pragma once

#include "delivery/delivery_claimer_engine.hpp"
#include "game_data/static_game_data.hpp"
#include "logging/log_core.hpp"
#include "logging/markup.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "recognition/ocr/ocr_stat_name_hinter.hpp"
#include "recognition/tasks/factories.hpp"
#include "recognition/tasks/profiles.hpp"
#include "recognition/tasks/template_override.hpp"
#include "scanner/action_decision.hpp"
#include "scanner/evaluation.hpp"
#include "scanner/scanner_context.hpp"
#include "scanner/scanner_engine.hpp"
#include "services/audio_service.hpp"
#include "settings/user_setting_manager.hpp"
#include "sim/assets/template_maker.hpp"
#include "sim/host/norvane_window.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/model/truth.hpp"
#include "sim/render/skin.hpp"
#include "window/window_manager.hpp"
#include "wiring/engine_factory.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace gemsight::tool {

// Plain text of every record at or above its threshold, in order.
class CapturedLog final : public logging::Sink {
public:
    struct Line {
        logging::LogLevel level;
        std::string text;
    };
    void write(const logging::LogRecord& record) override {
        const std::lock_guard lock(mutex_);
        lines_.push_back({record.level, record.message_is_markup
                                            ? logging::render_markup(record.message, false)
                                            : record.message});
    }
    [[nodiscard]] std::vector<Line> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    [[nodiscard]] std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& line : lines()) {
            out.push_back(line.text);
        }
        return out;
    }
    void clear() {
        const std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

// Adds a capturing sink for its lifetime.
class ScopedLogCapture {
public:
    explicit ScopedLogCapture(logging::LogLevel threshold = logging::LogLevel::INFO)
        : sink_(std::make_shared<CapturedLog>()), id_(logging::log_core().add_sink(sink_, threshold)) {}
    ~ScopedLogCapture() { logging::log_core().remove_sink(id_); }
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    [[nodiscard]] CapturedLog& log() { return *sink_; }

private:
    std::shared_ptr<CapturedLog> sink_;
    logging::SinkId id_;
};

// The data set, the game's own view of it, and recognizers over templates cut from the game's
// screen: built once per process.
struct SimWorld {
    std::shared_ptr<const game_data::StaticGameData> static_game_data;
    std::shared_ptr<const sim::SimGameData> sim_data;
    std::shared_ptr<sim::ScreenRenderer> renderer;
    scanner::ScannerContext ctx;
    std::shared_ptr<const recognition::tasks::DeliverySceneRecognizer> delivery_scene_recognizer;
    std::shared_ptr<const recognition::tasks::DeliveryJobRewardRecognizer> delivery_job_reward_recognizer;

    // `templates`: a template profile whose PNG files replace the game-cut templates of the same names
    // (gemsight-tool's --profile-dir); one world per override.
    static const SimWorld& get(const std::filesystem::path& data_dir,
                               const recognition::tasks::TemplateOverride& templates = {}) {
        static std::mutex mutex;
        static std::map<recognition::tasks::TemplateOverride, SimWorld> worlds;
        const std::lock_guard lock(mutex);
        auto found = worlds.find(templates);
        if (found == worlds.end()) {
            found = worlds.emplace(templates, make(data_dir, templates)).first;
        }
        return found->second;
    }

private:
    static SimWorld make(const std::filesystem::path& data_dir,
                         const recognition::tasks::TemplateOverride& templates) {
        namespace tasks = recognition::tasks;
        SimWorld world;
        world.static_game_data = std::make_shared<const game_data::StaticGameData>(data_dir);
        world.sim_data = std::make_shared<const sim::SimGameData>(sim::SimGameData::load(data_dir));
        world.renderer = std::make_shared<sim::ScreenRenderer>();
        const std::filesystem::path resource_dir =
            std::filesystem::temp_directory_path() / ("gemsight-sim-templates-" + std::to_string(::getpid()));
        sim::write_templates(sim::make_templates(world.sim_data, *world.renderer),
                             resource_dir / "templates");
        const auto prepare = [&templates](const char* name, auto profile) {
            return tasks::prepare_recognizer(name,
                                             tasks::apply_template_override(std::move(profile), templates));
        };
        world.ctx.attr_recognizer = prepare(
            "AttributeRecognizer", tasks::build_attribute_profile(*world.static_game_data, resource_dir));
        world.ctx.attr_level_recognizer = tasks::prepare_attribute_level_recognizer();
        world.ctx.abandon_status_recognizer =
            prepare("AbandonStatusRecognizer", tasks::build_abandon_status_profile(resource_dir));
        world.ctx.lock_status_recognizer =
            prepare("LockStatusRecognizer", tasks::build_lock_status_profile(resource_dir));
        world.ctx.rarity_recognizer = tasks::prepare_rarity_recognizer();
        world.ctx.ui_scene_recognizer =
            prepare("UISceneRecognizer", tasks::build_ui_scene_profile(resource_dir));
        world.ctx.static_game_data = world.static_game_data;
        // As the program's own context: rows no template matches get a hint from the OCR, if any.
        world.ctx.stat_name_hinter = recognition::ocr::prepare_stat_name_hinter(world.static_game_data);
        world.delivery_scene_recognizer =
            prepare("DeliverySceneRecognizer", tasks::build_delivery_scene_profile(resource_dir));
        world.delivery_job_reward_recognizer =
            prepare("DeliveryJobRewardRecognizer", tasks::build_delivery_job_reward_profile(resource_dir));
        std::error_code ignored;
        std::filesystem::remove_all(resource_dir, ignored);
        return world;
    }
};

// After the game has received `clicks` clicks, its window's client area becomes `size`.
struct SimResizeAfter {
    int clicks = 1;
    core::Size size;
};

// The player's own hand: right after the game has received `clicks` clicks, the desktop's pointer
// moves to `screen` (and clicks there when `click` is set).
struct SimPlayerInput {
    int clicks = 1;
    core::Point screen;
    bool click = false;
};

struct SimSessionOptions {
    core::Size resolution{1920, 1080};
    std::uint64_t seed = 1;
    int count = 60;
    sim::Screen screen = sim::Screen::essence;
    int ticket_after = -1; // refreshes before the ticket shows; < 0 draws it from the seed
    bool click_activates = true;
    std::optional<settings::UserSetting> user_setting; // defaults when absent
    std::optional<sim::Latency> latency;               // the game answers at once when absent
    double unknown_stat = 0.0; // share of essences with a stat the data set does not know
    sim::SimFaults faults;     // the game's misbehaviour; its seed follows `seed` unless set apart
    // The essence selected when the run starts: absent selects the first one (none in an empty
    // inventory), -1 none. Outside the inventory: std::invalid_argument.
    std::optional<int> initial_select;
    std::optional<SimResizeAfter> resize_after;
    std::optional<SimPlayerInput> player_moves_pointer_after;
    // A skin file: the game draws with its font, colours and icons (recognition keeps the templates
    // cut from the game's own look). Absent: the game's own look.
    std::optional<std::filesystem::path> skin;
};

// The selection `initial_select` asks for in an inventory of `count` essences; throws
// std::invalid_argument when it is outside the inventory.
[[nodiscard]] inline std::optional<int> initial_selection(std::optional<int> initial_select, int count) {
    if (!initial_select) {
        return count > 0 ? std::optional<int>(0) : std::nullopt;
    }
    if (*initial_select == -1) {
        return std::nullopt;
    }
    if (*initial_select < 0 || *initial_select >= count) {
        throw std::invalid_argument("initial selection " + std::to_string(*initial_select) +
                                    " is outside the inventory of " + std::to_string(count) +
                                    " essences (0 to count - 1, or none)");
    }
    return initial_select;
}

// "N" or "none" (-1) for --initial-select.
[[nodiscard]] inline int parse_initial_select(const std::string& text) {
    if (text == "none") {
        return -1;
    }
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size() && value >= -1) {
            return value;
        }
    } catch (const std::exception&) {
    }
    throw std::invalid_argument("invalid --initial-select '" + text + "': expected an essence index or none");
}

class SimSession {
public:
    SimSession(const SimWorld& world, const SimSessionOptions& options,
               const std::filesystem::path& settings_file)
        : world_(world), desktop_(desktop_options(options)) {
        sim::InventoryOptions inventory;
        inventory.count = options.count;
        inventory.seed = options.seed;
        inventory.unknown_stat_share = options.unknown_stat;
        sim::NorvaneGame game(world.sim_data, sim::generate_inventory(*world.sim_data, inventory),
                              sim::DeliveryBoard(options.seed, options.ticket_after));
        game.set_screen(options.screen);
        game.select(initial_selection(options.initial_select, options.count));
        initial_inventory_ = game.inventory();
        auto renderer = options.skin ? std::make_shared<sim::ScreenRenderer>(sim::load_skin(*options.skin))
                                     : world.renderer;
        game_ = std::make_unique<sim::HostedNorvane>(desktop_, std::move(game), options.resolution,
                                                     core::Point{0, 0}, std::move(renderer), options.faults);
        if (options.latency) {
            sim::Latency latency = *options.latency;
            latency.seed = options.seed;
            game_->set_latency(latency);
        }
        window_manager_ = std::make_shared<window::WindowManager>(
            std::shared_ptr<platform::Desktop>(&desktop_, [](platform::Desktop*) {}),
            std::vector<std::string>{sim::game_window_title});
        settings_ = std::make_shared<settings::UserSettingManager>(settings_file);
        if (options.user_setting) {
            settings_->update_from_user_setting(*options.user_setting);
        }
        if (options.resize_after || options.player_moves_pointer_after) {
            script_after_clicks(options.resize_after, options.player_moves_pointer_after);
        }
    }
    ~SimSession() {
        if (input_hook_ != 0) {
            desktop_.remove_input_hook(input_hook_);
        }
        game_.reset();
    }
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    [[nodiscard]] std::shared_ptr<scanner::ScannerEngine> scanner_engine() {
        return wiring::build_scanner_engine(world_.ctx, window_manager_, settings_,
                                            wiring::resolution_profile_for_window(*window_manager_));
    }
    [[nodiscard]] std::shared_ptr<scanner::OneTimeRecognitionEngine> one_time_engine() {
        return wiring::build_one_time_recognition_engine(
            world_.ctx, window_manager_, settings_, wiring::resolution_profile_for_window(*window_manager_));
    }
    [[nodiscard]] std::shared_ptr<scanner::ListTopScroller> list_top_scroller() {
        return wiring::build_list_top_scroller(world_.ctx, window_manager_,
                                               wiring::resolution_profile_for_window(*window_manager_));
    }
    [[nodiscard]] std::shared_ptr<delivery::DeliveryClaimerEngine>
    claimer_engine(std::shared_ptr<services::AudioService> audio) {
        return wiring::build_delivery_claimer_engine(
            window_manager_, wiring::resolution_profile_for_window(*window_manager_),
            world_.delivery_scene_recognizer, world_.delivery_job_reward_recognizer, std::move(audio));
    }

    [[nodiscard]] platform::fake::FakeDesktop& desktop() { return desktop_; }
    // The game window as the engines reach it, for engines built with another context.
    [[nodiscard]] const std::shared_ptr<window::WindowManager>& window_manager() const {
        return window_manager_;
    }
    [[nodiscard]] sim::HostedNorvane& game() { return *game_; }
    [[nodiscard]] settings::UserSettingManager& settings() { return *settings_; }
    [[nodiscard]] const std::vector<sim::Essence>& initial_inventory() const { return initial_inventory_; }
    [[nodiscard]] std::vector<sim::Essence> inventory() {
        return game_->with_game([](sim::NorvaneGame& g) { return g.inventory(); });
    }
    [[nodiscard]] double virtual_seconds() {
        return std::chrono::duration<double>(desktop_.virtual_clock().elapsed()).count();
    }

private:
    // Hooks the desktop's input: once the game has received enough clicks, the window resizes or the
    // player's hand moves. Each happens once, right after the click that triggers it.
    void script_after_clicks(std::optional<SimResizeAfter> resize, std::optional<SimPlayerInput> player) {
        // The desktop calls copies of the hook: what it remembers lives in the session.
        input_hook_ = desktop_.add_input_hook([this, resize, player](const platform::fake::MouseEvent&) {
            const std::uint64_t clicks = game_->window().host().clicks_received();
            if (resize && !resized_ && clicks >= static_cast<std::uint64_t>(std::max(0, resize->clicks))) {
                resized_ = true;
                game_->resize(resize->size);
            }
            if (player && !player_moved_ &&
                clicks >= static_cast<std::uint64_t>(std::max(0, player->clicks))) {
                player_moved_ = true; // set first: the player's own input comes back through this hook
                if (player->click) {
                    desktop_.left_click(player->screen);
                } else {
                    desktop_.move_pointer(player->screen);
                }
            }
        });
    }

    static platform::fake::FakeDesktop::Options desktop_options(const SimSessionOptions& options) {
        platform::fake::FakeDesktop::Options desktop;
        desktop.screen_size = {std::max(2560, options.resolution.width),
                               std::max(1440, options.resolution.height)};
        desktop.click_activates = options.click_activates;
        return desktop;
    }

    const SimWorld& world_;
    platform::fake::FakeDesktop desktop_;
    std::unique_ptr<sim::HostedNorvane> game_;
    std::shared_ptr<window::WindowManager> window_manager_;
    std::shared_ptr<settings::UserSettingManager> settings_;
    std::vector<sim::Essence> initial_inventory_;
    int input_hook_ = 0;
    std::atomic<bool> resized_{false};
    std::atomic<bool> player_moved_{false};
};

// What a correct scan leaves behind, computed from the game's own truth.
struct ExpectedScan {
    std::vector<sim::Essence> inventory;
    scanner::WeaponEssenceCounts counts;
    int total = 0;
};

[[nodiscard]] inline scanner::EssenceData essence_data_from_truth(const sim::Essence& essence) {
    scanner::EssenceData data;
    for (std::size_t row = 0; row < 3; ++row) {
        data.stats[row] = essence.stats[row];
        data.levels[row] = essence.levels[row];
    }
    data.rarity = essence.rarity == 5   ? core::RarityLabel::FIVE
                  : essence.rarity == 4 ? core::RarityLabel::FOUR
                                        : core::RarityLabel::OTHER;
    data.abandon_label =
        essence.deprecated ? core::AbandonStatusLabel::ABANDONED : core::AbandonStatusLabel::NOT_ABANDONED;
    data.lock_label = essence.locked ? core::LockStatusLabel::LOCKED : core::LockStatusLabel::NOT_LOCKED;
    return data;
}

// Judges the first `scanned` essences the way the engines must; the rest stay as they are.
[[nodiscard]] inline ExpectedScan expected_scan(const std::vector<sim::Essence>& initial,
                                                const settings::UserSetting& setting,
                                                const game_data::StaticGameData& static_game_data,
                                                std::size_t scanned) {
    ExpectedScan expected{initial, {}, 0};
    for (std::size_t i = 0; i < initial.size() && i < scanned; ++i) {
        const scanner::EssenceData data = essence_data_from_truth(initial[i]);
        const scanner::EvaluationResult result = scanner::evaluate_essence(data, setting, static_game_data);
        if (result.quality != scanner::EssenceQuality::SKIP) {
            ++expected.total;
        }
        if (!result.matched_weapons.empty() && !result.matched_weapons_all_blocked) {
            for (const auto& weapon : result.matched_weapons) {
                ++expected.counts[weapon];
            }
        }
        for (const auto& action : scanner::decide_actions(data, result, setting)) {
            if (action.type == scanner::ActionType::CLICK_LOCK) {
                expected.inventory[i].locked = !expected.inventory[i].locked;
            } else {
                expected.inventory[i].deprecated = !expected.inventory[i].deprecated;
            }
        }
    }
    return expected;
}

} // namespace gemsight::tool
