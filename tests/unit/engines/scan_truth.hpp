// Whole simulated scans checked against the game's own truth: every button click with the essence
// the game had selected when it came, and what a correct scan leaves behind.
#pragma once

#include "engine_sim_fixture.hpp"
#include "unit/services/recording_event_sink.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace gemsight::testing {

using platform::fake::MouseEvent;
using platform::fake::MouseEventKind;

// Every click on the lock or deprecate button, with the essence the game had selected when it came.
class ButtonClickRecorder {
public:
    struct Click {
        int essence = -1;
        bool lock = false; // else the deprecate button
    };
    explicit ButtonClickRecorder(tool::SimSession& session) : session_(session) {
        id_ = session.desktop().add_input_hook([this](const MouseEvent& event) {
            if (event.kind != MouseEventKind::click) {
                return;
            }
            const sim::GameLayout layout(session_.game().window().client_size());
            const double x = layout.to_ui(event.client.x);
            const double y = layout.to_ui(event.client.y);
            const bool lock = layout.lock_button().contains(x, y);
            if (!lock && !layout.deprecate_button().contains(x, y)) {
                return;
            }
            const auto selected =
                session_.game().with_game([](sim::NorvaneGame& game) { return game.selected(); });
            clicks_.push_back({selected.value_or(-1), lock});
        });
    }
    ~ButtonClickRecorder() { session_.desktop().remove_input_hook(id_); }
    ButtonClickRecorder(const ButtonClickRecorder&) = delete;
    ButtonClickRecorder& operator=(const ButtonClickRecorder&) = delete;
    [[nodiscard]] const std::vector<Click>& clicks() const { return clicks_; }

private:
    tool::SimSession& session_;
    int id_ = 0;
    std::vector<Click> clicks_;
};

// Forwards every event to a recording sink and notes, for each essence event, the essence the game had
// selected when it came: the cell the event is about.
class SelectionNotingSink final : public core::EventSink {
public:
    SelectionNotingSink(tool::SimSession& session, std::shared_ptr<RecordingEventSink> recording)
        : session_(session), recording_(std::move(recording)) {}
    void task_started(const core::TaskStartedEvent& event) override { recording_->task_started(event); }
    void essence(const core::EssenceEvent& event) override {
        selected_.push_back(
            session_.game().with_game([](sim::NorvaneGame& game) { return game.selected(); }).value_or(-1));
        recording_->essence(event);
    }
    void page(const core::PageEvent& event) override { recording_->page(event); }
    void claim_refresh(const core::ClaimRefreshEvent& event) override { recording_->claim_refresh(event); }
    void task_finished(const core::TaskFinishedEvent& event) override { recording_->task_finished(event); }
    [[nodiscard]] const std::vector<int>& selected() const { return selected_; }

private:
    tool::SimSession& session_;
    std::shared_ptr<RecordingEventSink> recording_;
    std::vector<int> selected_;
};

struct ScanResult {
    std::vector<sim::Essence> initial;
    std::vector<sim::Essence> final_inventory;
    tool::ExpectedScan expected; // what the truth asks for every essence
    std::vector<ButtonClickRecorder::Click> clicks;
    std::vector<std::string> log;
    std::vector<core::EssenceEvent> events;
    std::vector<int> event_essences; // per event, the essence the game had selected when it came
    std::vector<core::TaskFinishedEvent> finished;
    core::TaskEndReason end_reason = core::TaskEndReason::completed;
    int skipped = 0;
    int total = 0;
};

// `arrange` may change the game before the scan starts (its inventory, say); the truth is taken after it.
// `world` gives the recognizers (another context than the shared one, say).
inline ScanResult run_scan(const tool::SimSessionOptions& options,
                           const std::function<void(tool::SimSession&)>& arrange = {},
                           const tool::SimWorld& world = sim_world()) {
    SettingsDir dir;
    tool::SimSession session(world, options, dir.path());
    if (arrange) {
        arrange(session);
    }
    const std::vector<sim::Essence> initial = session.inventory();
    ButtonClickRecorder recorder(session);
    tool::ScopedLogCapture capture(logging::LogLevel::DEBUG);
    auto sink = std::make_shared<RecordingEventSink>();
    auto noting = std::make_shared<SelectionNotingSink>(session, sink);
    auto engine = session.scanner_engine();
    engine->set_event_sink(noting);
    core::StopEvent stop_event;
    engine->execute(stop_event);
    ScanResult result;
    result.initial = initial;
    result.final_inventory = session.inventory();
    result.expected = tool::expected_scan(result.initial, session.settings().get_user_setting(),
                                          *sim_world().static_game_data, result.initial.size());
    result.clicks = recorder.clicks();
    result.log = capture.log().texts();
    result.events = sink->essences();
    result.event_essences = noting->selected();
    result.end_reason = engine->end_reason();
    result.skipped = engine->get_skipped_essence_count();
    result.total = engine->get_total_essence_count();
    return result;
}

// The safety rule itself: each button click went to an essence whose truth asks for that toggle,
// and each essence ended either untouched or as the truth asks.
inline void expect_no_wrong_click(const ScanResult& scan) {
    std::map<std::pair<int, bool>, int> clicks_per_button;
    for (const auto& click : scan.clicks) {
        ASSERT_GE(click.essence, 0);
        const auto index = static_cast<std::size_t>(click.essence);
        const auto& before = scan.initial[index];
        const auto& wanted = scan.expected.inventory[index];
        if (click.lock) {
            EXPECT_NE(before.locked, wanted.locked) << "lock clicked on essence " << click.essence;
        } else {
            EXPECT_NE(before.deprecated, wanted.deprecated)
                << "deprecate clicked on essence " << click.essence;
        }
        ++clicks_per_button[{click.essence, click.lock}];
    }
    for (std::size_t i = 0; i < scan.initial.size(); ++i) {
        const bool untouched = scan.final_inventory[i] == scan.initial[i];
        const bool as_asked = scan.final_inventory[i] == scan.expected.inventory[i];
        EXPECT_TRUE(untouched || as_asked) << "essence " << i;
    }
    for (const auto& [button, count] : clicks_per_button) {
        // A toggle clicked twice on one essence is undone by the second click whenever both land.
        EXPECT_EQ(count, 1) << "essence " << button.first << ": one click per button at most";
    }
}

} // namespace gemsight::testing
