// The one-shot recognition against the simulated game: its event stream carries the selected
// essence as read, with the verdict and the buttons a scan would click, all checked against the
// game's own inventory judged by the settings, and nothing is clicked.
#include "scanner/one_time_recognition_engine.hpp"

#include "engine_sim_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace gemsight::testing {
namespace {

class EssenceRecorder final : public core::EventSink {
public:
    void task_started(const core::TaskStartedEvent&) override {}
    void essence(const core::EssenceEvent& event) override {
        const std::lock_guard lock(mutex_);
        essences_.push_back(event);
    }
    void page(const core::PageEvent&) override {}
    void claim_refresh(const core::ClaimRefreshEvent&) override {}
    void task_finished(const core::TaskFinishedEvent&) override {}

    [[nodiscard]] std::vector<core::EssenceEvent> essences() const {
        const std::lock_guard lock(mutex_);
        return essences_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<core::EssenceEvent> essences_;
};

std::string rarity_word(int rarity) {
    return rarity == 5 ? "5" : rarity == 4 ? "4" : "other";
}

// Runs the one-shot engine on the essence at `selected` and checks its single event against the
// inventory's truth; returns how many buttons the event says a scan would click.
std::size_t expect_event_matches_truth(core::Size size, std::uint64_t seed, int count, int selected) {
    SCOPED_TRACE(fmt::format("{}x{}, seed {}, essence {}", size.width, size.height, seed, selected));
    SettingsDir dir;
    tool::SimSession session(sim_world(),
                             {.resolution = size, .seed = seed, .count = count, .initial_select = selected},
                             dir.path());
    auto sink = std::make_shared<EssenceRecorder>();
    auto engine = session.one_time_engine();
    engine->set_event_sink(sink);
    core::StopEvent stop_event;
    engine->execute(stop_event);

    EXPECT_TRUE(session.desktop().input_log().empty()) << "nothing clicked";
    EXPECT_TRUE(session.inventory() == session.initial_inventory());
    const auto events = sink->essences();
    EXPECT_EQ(events.size(), 1U);
    if (events.size() != 1U) {
        return 0;
    }
    const core::EssenceEvent& event = events.front();
    const sim::Essence& truth = session.initial_inventory().at(static_cast<std::size_t>(selected));
    const settings::UserSetting setting = session.settings().get_user_setting();
    const scanner::EssenceData data = tool::essence_data_from_truth(truth);
    const scanner::EvaluationResult result =
        scanner::evaluate_essence(data, setting, *sim_world().static_game_data);

    for (std::size_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(event.stats[slot], truth.stats[slot]) << slot;
        EXPECT_EQ(event.levels[slot], truth.levels[slot]) << slot;
    }
    EXPECT_EQ(event.rarity, rarity_word(truth.rarity));
    EXPECT_EQ(event.locked, truth.locked);
    EXPECT_EQ(event.deprecated, truth.deprecated);
    EXPECT_EQ(event.quality, core::to_string(result.quality));
    EXPECT_EQ(event.matched_weapons,
              std::vector<std::string>(result.matched_weapons.begin(), result.matched_weapons.end()));
    EXPECT_FALSE(event.reason.empty());
    EXPECT_TRUE(event.dry_run) << "the buttons named are never clicked";
    EXPECT_EQ(event.page, 0) << "no grid position";

    std::vector<std::string> would_click;
    for (const auto& action : scanner::decide_actions(data, result, setting)) {
        would_click.emplace_back(action.type == scanner::ActionType::CLICK_LOCK ? "lock" : "deprecate");
    }
    EXPECT_EQ(event.actions, would_click);
    EXPECT_EQ(event.clicks.size(), would_click.size());
    for (const core::EssenceClick& click : event.clicks) {
        EXPECT_FALSE(click.clicked);
        EXPECT_EQ(click.attempts, 0);
    }
    // The states after are the ones before: a one-shot recognition changes nothing.
    EXPECT_EQ(event.locked_after, truth.locked);
    EXPECT_EQ(event.deprecated_after, truth.deprecated);
    return would_click.size();
}

// Every essence of a small inventory, selected in turn, at three window sizes: treasures, trash
// and non-five-star ones, locked or not, so both "would lock" and "would unlock" and "nothing to
// click" are among them.
TEST(OneShotEvents, TheSelectedEssenceIsPublishedWithItsVerdictAndWouldBeClicks) {
    constexpr int kCount = 12;
    std::size_t would_clicks = 0;
    std::size_t without_clicks = 0;
    for (const core::Size size : {core::Size{1920, 1080}, core::Size{1280, 720}, core::Size{2560, 1440}}) {
        for (int selected = 0; selected < kCount; ++selected) {
            const std::size_t clicks = expect_event_matches_truth(size, 31, kCount, selected);
            (clicks > 0 ? would_clicks : without_clicks) += 1;
        }
    }
    EXPECT_GT(would_clicks, 0U) << "the inventory should hold essences the settings would click";
    EXPECT_GT(without_clicks, 0U) << "and essences they would leave alone";
}

// On another screen the one-shot recognition judges nothing, so no essence goes out.
TEST(OneShotEvents, NoEssenceScreenPublishesNoEssence) {
    SettingsDir dir;
    tool::SimSession session(sim_world(), {.seed = 7, .count = 5, .screen = sim::Screen::delivery},
                             dir.path());
    auto sink = std::make_shared<EssenceRecorder>();
    auto engine = session.one_time_engine();
    engine->set_event_sink(sink);
    core::StopEvent stop_event;
    engine->execute(stop_event);
    EXPECT_TRUE(sink->essences().empty());
    EXPECT_TRUE(session.desktop().input_log().empty());
}

} // namespace
} // namespace gemsight::testing
