// Button-state confirmation after lock and deprecate clicks, from small captures of the button.
#include "scanner/action_verifier.hpp"

#include <utility>

namespace gemsight::scanner {

std::string_view to_string(VerificationOutcome outcome) {
    switch (outcome) {
    case VerificationOutcome::verified:
        return "verified";
    case VerificationOutcome::verified_late:
        return "late";
    case VerificationOutcome::verified_after_retry:
        return "retried";
    case VerificationOutcome::failed:
        return "failed";
    }
    return "failed";
}

ActionVerifier::ActionVerifier(const ScannerContext& ctx, core::ImageSource& image_source,
                               core::WindowActions& window_actions, const layout::ResolutionProfile& profile,
                               double wait_seconds, ClickWait after_click)
    : ctx_(ctx), image_source_(image_source), window_actions_(window_actions), profile_(profile),
      wait_seconds_(wait_seconds), after_click_(std::move(after_click)) {}

std::optional<bool> ActionVerifier::read_button(ActionType type) {
    if (type == ActionType::CLICK_LOCK) {
        const auto [label, score] = ctx_.lock_status_recognizer->recognize_roi_fallback(
            image_source_.screenshot(profile_.LOCK_BUTTON_ROI()), core::LockStatusLabel::MAYBE_LOCKED);
        if (label == core::LockStatusLabel::MAYBE_LOCKED ||
            score < ctx_.lock_status_recognizer->profile().high_threshold) {
            return std::nullopt;
        }
        return label == core::LockStatusLabel::LOCKED;
    }
    const auto [label, score] = ctx_.abandon_status_recognizer->recognize_roi_fallback(
        image_source_.screenshot(profile_.DEPRECATE_BUTTON_ROI()), core::AbandonStatusLabel::MAYBE_ABANDONED);
    if (label == core::AbandonStatusLabel::MAYBE_ABANDONED ||
        score < ctx_.abandon_status_recognizer->profile().high_threshold) {
        return std::nullopt;
    }
    return label == core::AbandonStatusLabel::ABANDONED;
}

ClickWaitAnswer ActionVerifier::click(ActionType type, bool want_on, ClickVerification& record) {
    const core::Point button =
        type == ActionType::CLICK_LOCK ? profile_.LOCK_BUTTON_POS() : profile_.DEPRECATE_BUTTON_POS();
    const auto press = [&] {
        window_actions_.click(button.x, button.y);
        ++record.clicks;
    };
    ClickWaitAnswer answer = ClickWaitAnswer::unknown;
    if (after_click_) {
        answer = after_click_(type, want_on, press);
    } else {
        press();
        window_actions_.wait(wait_seconds_);
    }
    record.stopped = answer == ClickWaitAnswer::stopped;
    return answer;
}

std::optional<bool> ActionVerifier::settled_read(ActionType type, bool& waited_more) {
    std::optional<bool> state = read_button(type);
    for (int look = 0; look < UNCERTAIN_REREADS && !state; ++look) {
        window_actions_.wait(wait_seconds_);
        waited_more = true;
        state = read_button(type);
    }
    return state;
}

ClickVerification ActionVerifier::click_and_verify(ActionType type, bool want_on) {
    ClickVerification record{.type = type, .want_on = want_on};
    bool waited_more = false;
    switch (click(type, want_on, record)) {
    case ClickWaitAnswer::stopped:
        return record;
    case ClickWaitAnswer::confirmed:
        record.outcome = VerificationOutcome::verified;
        return record;
    case ClickWaitAnswer::unknown:
        break;
    }
    std::optional<bool> state = settled_read(type, waited_more);
    if (state == want_on) {
        record.outcome = waited_more ? VerificationOutcome::verified_late : VerificationOutcome::verified;
        return record;
    }
    if (!state) {
        return record; // cannot be told: clicking again could undo a click that did take
    }
    // The old state is still shown: the game may only be late.
    window_actions_.wait(wait_seconds_);
    state = settled_read(type, waited_more);
    if (state == want_on) {
        record.outcome = VerificationOutcome::verified_late;
        return record;
    }
    if (!state) {
        return record;
    }
    // Still plainly the old state: the click was lost. One more, and the same patience for it.
    switch (click(type, want_on, record)) {
    case ClickWaitAnswer::stopped:
        return record;
    case ClickWaitAnswer::confirmed:
        record.outcome = VerificationOutcome::verified_after_retry;
        return record;
    case ClickWaitAnswer::unknown:
        break;
    }
    state = settled_read(type, waited_more);
    if (state == !want_on) {
        window_actions_.wait(wait_seconds_);
        state = settled_read(type, waited_more);
    }
    if (state == want_on) {
        record.outcome = VerificationOutcome::verified_after_retry;
    }
    return record;
}

} // namespace gemsight::scanner
