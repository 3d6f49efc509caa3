// Makes sure a lock or deprecate click took effect: after the click and its wait, a capture of that
// button alone must show the state toggled. A late game gets one more wait, a lost click one more
// click; a state that can still not be confirmed is a failure the scan must stop on.
#pragma once

#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "scanner/action_decision.hpp"
#include "scanner/scanner_context.hpp"

#include <functional>
#include <optional>
#include <string_view>

namespace gemsight::scanner {

enum class VerificationOutcome {
    verified,             // the first look after the click showed the new state
    verified_late,        // the new state showed only after waiting longer
    verified_after_retry, // the first click was lost; a second one took
    failed,               // the new state never showed, or could not be told
};

// "verified", "late", "retried" or "failed", as events and reports carry it.
[[nodiscard]] std::string_view to_string(VerificationOutcome outcome);

// What became of one button click.
struct ClickVerification {
    ActionType type = ActionType::CLICK_LOCK;
    bool want_on = false; // the state asked for: locked, or deprecated
    VerificationOutcome outcome = VerificationOutcome::failed;
    int clicks = 0;       // clicks made on the button, 1 or 2
    bool stopped = false; // a stop ended a wait before the state was confirmed: it is unchecked

    [[nodiscard]] bool succeeded() const { return outcome != VerificationOutcome::failed; }
};

// How a click is made and its first answer had: the hook calls `click` (after taking whatever it
// compares the answer with) and waits. `confirmed` when the wait itself saw the button in the wanted
// state, `unknown` when it only waited, `stopped` when a stop ended it.
enum class ClickWaitAnswer { unknown, confirmed, stopped };
using ClickWait =
    std::function<ClickWaitAnswer(ActionType type, bool want_on, const std::function<void()>& click)>;

class ActionVerifier {
public:
    // Looks at a button whose state cannot be told (a banner passing over it) up to this many more
    // times, one wait apart, before giving up; it never clicks on such a look.
    static constexpr int UNCERTAIN_REREADS = 3;

    // `after_click` makes each click and the wait right after it (a fast scan watches the button
    // instead of sleeping); without it, the click and a plain wait of `wait_seconds`.
    ActionVerifier(const ScannerContext& ctx, core::ImageSource& image_source,
                   core::WindowActions& window_actions, const layout::ResolutionProfile& profile,
                   double wait_seconds, ClickWait after_click = {});

    // The button's state from a capture of its region alone: true when locked (or deprecated), false
    // when not, absent when it cannot be told. Only a confident match counts: a half-covered button
    // can look like either state, and a second click on a wrong look would undo the first.
    [[nodiscard]] std::optional<bool> read_button(ActionType type);

    // Clicks the button and waits, then confirms the state became `want_on`: a second look after one
    // more wait, then (only when the old state is plainly still shown) a second click. Never clicks
    // while the state cannot be told. A stop during the wait after a click ends it at once, unchecked.
    [[nodiscard]] ClickVerification click_and_verify(ActionType type, bool want_on);

private:
    // Clicks and has the wait after it.
    ClickWaitAnswer click(ActionType type, bool want_on, ClickVerification& record);
    // Reads, looking again after a wait while the state cannot be told.
    std::optional<bool> settled_read(ActionType type, bool& waited_more);

    const ScannerContext& ctx_;
    core::ImageSource& image_source_;
    core::WindowActions& window_actions_;
    const layout::ResolutionProfile& profile_;
    double wait_seconds_;
    ClickWait after_click_;
};

} // namespace gemsight::scanner
