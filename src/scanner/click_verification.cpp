// The names of click verification outcomes, as events and reports carry them.
#include "scanner/click_verification.hpp"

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

} // namespace gemsight::scanner
