// What an automation reports while it runs, as typed events, so progress views, reports and the
// event stream are fed without the engines knowing who listens.
#pragma once

#include "core/stat_name_hint.hpp"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::core {

// Why a task's run ended.
enum class TaskEndReason {
    completed,        // the engine walked to its end (or found what it looked for)
    stopped,          // a stop was asked
    window_lost,      // the game window went missing, left the foreground or showed an unexpected screen
    error,            // an unexpected error escaped the engine
    click_unverified, // a button click could not be confirmed: input may not be reaching the game
};

[[nodiscard]] std::string_view to_string(TaskEndReason reason);

// How long a page-flipping scan's walk looks, read from the list's scrollbar: the pages it takes (the
// first counted) and the essences it judges. About, unless `exact` (the list's end is in view and its
// cards were counted).
struct ScanEstimate {
    int pages = 0;
    int essences = 0;
    bool exact = false;

    friend bool operator==(const ScanEstimate&, const ScanEstimate&) = default;
};

struct TaskStartedEvent {
    std::string task_type;     // "essence", "recognize_once", "delivery_claim" or "undo"
    bool dry_run = false;      // a preview: essences are judged, no button is clicked
    std::string source_report; // an undo: the report whose changes it reverts
};

// One lock or deprecate button click an essence got (or in a preview would have got), and what the
// capture after it showed.
struct EssenceClick {
    std::string button;           // "lock" or "deprecate"
    bool clicked = false;         // at least one click was made; false in a preview
    std::optional<bool> verified; // whether a later capture confirmed the toggle; absent when unchecked
    std::string verification;     // "verified", "late", "retried" or "failed"; empty when unchecked
    int attempts = 0;             // clicks made on the button (a lost click is clicked once more)
};

// One visited inventory cell; page, row and column count from 1. `locked` and `deprecated` are the
// states read before any click; `actions` are the buttons decided ("lock", "deprecate"), clicked
// unless `dry_run`. An undo reports its cells with quality "restore" (or "skip" where it held back).
struct EssenceEvent {
    int page = 1;
    int row = 1;
    int column = 1;
    std::array<std::optional<std::string>, 3> stats;
    std::array<std::optional<int>, 3> levels;
    std::string rarity; // "5", "4" or "other"
    bool locked = false;
    bool deprecated = false;
    std::string quality; // "treasure", "trash" or "skip"
    std::vector<std::string> matched_weapons;
    std::vector<std::string> actions;

    // The fuller record that scan reports keep.
    bool lock_known = true;      // false when the lock button could not be read (`locked` is then false)
    bool deprecate_known = true; // likewise for the deprecate button
    std::string reason;          // why the verdict, plain text
    // For a skip, what made it one: "non_five_star" (judged, not a five-star essence), "unreadable"
    // (a part of the panel could not be read, named in `reason`), "uncertain_state" (a button state
    // could not be told), "unsure_selection" (the click on the cell did not show a new essence), and
    // for an undo "changed", "shifted" (the cells beside it no longer hold what the report saw: the
    // list may have moved, so the essence may be a look-alike) or "not_reached". Empty for a judged
    // cell.
    std::string skip_reason;
    bool high_level = false;
    bool weapons_all_blocked = false;
    bool dry_run = false;
    std::vector<EssenceClick> clicks; // the button clicks, each with its verification
    // The states after this cell's clicks: what the confirmed (or unchecked) clicks left.
    bool locked_after = false;
    bool deprecated_after = false;
    // What the stat rows whose names no template matched look like to the text reader: a hint to
    // calibrate, never part of the verdict. Empty without a reader or without such rows.
    std::vector<StatNameHint> stat_hints;
    std::optional<ScanEstimate> estimate; // the walk's size as known when this cell was visited
};

// A page of the inventory has been walked; `last` when no further page follows.
struct PageEvent {
    int page = 1;
    bool last = false;
    std::optional<ScanEstimate> estimate; // the walk's size as known when the page was done
};

// The delivery list was refreshed `count` times so far; `best_score` is the wanted reward's best
// match score in the latest look.
struct ClaimRefreshEvent {
    int count = 0;
    double best_score = 0.0;
};

// How fast the game answered a grid run's clicks, from each click to the settled screen, and the
// longest wait for an answer that followed from it.
struct GamePaceFigures {
    int answers = 0;
    double fastest_seconds = 0.0;
    double median_seconds = 0.0;
    double slowest_seconds = 0.0;
    double limit_seconds = 0.0;
};

struct TaskFinishedEvent {
    std::string task_type;
    TaskEndReason reason = TaskEndReason::completed;
    int total = 0;   // essences judged (grid scans; 0 otherwise)
    int skipped = 0; // essences left alone because a reading or a click could not be trusted
    std::map<std::string, int> counts;
    std::optional<GamePaceFigures> pace; // grid runs; absent for other tasks
};

class EventSink {
public:
    virtual ~EventSink() = default;
    // Called on the task's thread; implementations must not block for long and must not throw.
    virtual void task_started(const TaskStartedEvent& event) = 0;
    virtual void essence(const EssenceEvent& event) = 0;
    virtual void page(const PageEvent& event) = 0;
    virtual void claim_refresh(const ClaimRefreshEvent& event) = 0;
    virtual void task_finished(const TaskFinishedEvent& event) = 0;
};

// Drops every event: what an engine reports to when nobody listens.
class NullEventSink final : public EventSink {
public:
    void task_started(const TaskStartedEvent& /*event*/) override {}
    void essence(const EssenceEvent& /*event*/) override {}
    void page(const PageEvent& /*event*/) override {}
    void claim_refresh(const ClaimRefreshEvent& /*event*/) override {}
    void task_finished(const TaskFinishedEvent& /*event*/) override {}
};

// The part of an engine that reports: where its events go (nowhere until a sink is set) and how
// its last run ended, which the task service reads once the run has returned.
class EventSource {
public:
    virtual ~EventSource() = default;

    // Set before the run starts; the sink is shared with whoever else publishes into it.
    void set_event_sink(std::shared_ptr<EventSink> sink);
    [[nodiscard]] EventSink& event_sink() const;
    // The sink itself (absent until set), for a sink that forwards to it.
    [[nodiscard]] std::shared_ptr<EventSink> shared_event_sink() const { return sink_; }

    // The task kind named in the events: "essence", "recognize_once", "delivery_claim" or "undo".
    [[nodiscard]] virtual std::string_view task_type() const = 0;
    // What the task-started event says about this run.
    [[nodiscard]] virtual TaskStartedEvent started_event() const {
        return {.task_type = std::string(task_type())};
    }
    // How the last run ended by itself; `completed` unless the engine noted otherwise.
    [[nodiscard]] TaskEndReason end_reason() const { return end_reason_; }

protected:
    void note_end_reason(TaskEndReason reason) { end_reason_ = reason; }

private:
    std::shared_ptr<EventSink> sink_;
    TaskEndReason end_reason_ = TaskEndReason::completed;
};

} // namespace gemsight::core
