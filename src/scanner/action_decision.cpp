// The lock and deprecate decisions of one essence.
#include "scanner/action_decision.hpp"

namespace gemsight::scanner {

std::vector<ScannerAction> decide_actions(const EssenceData& data, const EvaluationResult& evaluation,
                                          const settings::UserSetting& setting) {
    using settings::Action;
    if (evaluation.quality == EssenceQuality::SKIP) {
        return {};
    }
    const Action target =
        evaluation.quality == EssenceQuality::TREASURE ? setting.treasure_action : setting.trash_action;
    const auto lock = data.lock_label;
    const auto abandon = data.abandon_label;

    std::vector<ScannerAction> actions;
    const bool should_lock = target == Action::LOCK || (target == Action::LOCK_IF_NOT_DEPRECATED &&
                                                        abandon == core::AbandonStatusLabel::NOT_ABANDONED);
    const bool should_unlock = target == Action::UNLOCK || target == Action::UNLOCK_AND_UNDEPRECATE;
    if (lock == core::LockStatusLabel::NOT_LOCKED && should_lock) {
        actions.push_back({ActionType::CLICK_LOCK, LOCK_MESSAGE});
    } else if (lock == core::LockStatusLabel::LOCKED && should_unlock) {
        actions.push_back({ActionType::CLICK_LOCK, UNLOCK_MESSAGE});
    }

    const bool should_deprecate = target == Action::DEPRECATE || (target == Action::DEPRECATE_IF_NOT_LOCKED &&
                                                                  lock == core::LockStatusLabel::NOT_LOCKED);
    const bool should_undeprecate = target == Action::UNDEPRECATE || target == Action::UNLOCK_AND_UNDEPRECATE;
    if (abandon == core::AbandonStatusLabel::NOT_ABANDONED && should_deprecate) {
        actions.push_back({ActionType::CLICK_ABANDON, DEPRECATE_MESSAGE});
    } else if (abandon == core::AbandonStatusLabel::ABANDONED && should_undeprecate) {
        actions.push_back({ActionType::CLICK_ABANDON, UNDEPRECATE_MESSAGE});
    }
    return actions;
}

} // namespace gemsight::scanner
