// What became of a lock or deprecate click: the button showed its new state at the first look, only
// later, or never (a failure the scan must stop on). A button is clicked once: a second click while
// the first may still land would undo it.
#pragma once

#include "scanner/action_decision.hpp"

#include <string_view>

namespace gemsight::scanner {

enum class VerificationOutcome {
    verified,             // the first look after the click showed the new state
    verified_late,        // the new state showed only after waiting longer
    verified_after_retry, // kept for reports written when a lost click was clicked once more
    failed,               // the new state never showed, or could not be told
};

// "verified", "late", "retried" or "failed", as events and reports carry it.
[[nodiscard]] std::string_view to_string(VerificationOutcome outcome);

// What became of one button click.
struct ClickVerification {
    ActionType type = ActionType::CLICK_LOCK;
    bool want_on = false; // the state asked for: locked, or deprecated
    VerificationOutcome outcome = VerificationOutcome::failed;
    int clicks = 0;       // clicks made on the button
    bool stopped = false; // a stop ended a wait before the state was confirmed: it is unchecked

    [[nodiscard]] bool succeeded() const { return outcome != VerificationOutcome::failed; }
};

} // namespace gemsight::scanner
