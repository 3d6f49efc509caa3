// The undo's per-cell rule: same essence, then click only the buttons whose state differs.
#include "scanner/restore_plan.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <utility>

namespace gemsight::scanner {
namespace {

std::string text_of(const std::optional<game_data::StatId>& stat) {
    return stat ? *stat : "无";
}

std::string text_of(const std::optional<int>& level) {
    return level ? fmt::format("+{}", *level) : "无";
}

} // namespace

RestorePlan::RestorePlan(std::string source_report, const std::vector<RestoreTarget>& targets,
                         const std::vector<RecordedEssence>& recorded)
    : source_report_(std::move(source_report)) {
    for (const RestoreTarget& target : targets) {
        targets_.insert_or_assign(target.position, target);
    }
    for (const RecordedEssence& essence : recorded) {
        recorded_.insert_or_assign(essence.position, essence.identity);
    }
}

const EssenceIdentity* RestorePlan::recorded(GridPosition position) const {
    const auto it = recorded_.find(position);
    return it == recorded_.end() ? nullptr : &it->second;
}

const RestoreTarget* RestorePlan::find(GridPosition position) const {
    const auto it = targets_.find(position);
    return it == targets_.end() ? nullptr : &it->second;
}

int RestorePlan::max_page() const {
    return targets_.empty() ? 0 : targets_.rbegin()->first.page;
}

std::vector<std::string> identity_differences(const EssenceIdentity& target, const EssenceData& data) {
    std::vector<std::string> differences;
    for (std::size_t row = 0; row < target.stats.size(); ++row) {
        if (data.stats[row] != target.stats[row]) {
            differences.push_back(fmt::format("属性 {}: 报告中为 {}，现在为 {}", row + 1,
                                              text_of(target.stats[row]), text_of(data.stats[row])));
        }
        if (data.levels[row] != target.levels[row]) {
            differences.push_back(fmt::format("属性 {} 等级: 报告中为 {}，现在为 {}", row + 1,
                                              text_of(target.levels[row]), text_of(data.levels[row])));
        }
    }
    if (data.rarity != target.rarity) {
        differences.push_back(fmt::format("稀有度: 报告中为 {}，现在为 {}", core::to_string(target.rarity),
                                          core::to_string(data.rarity)));
    }
    return differences;
}

RestoreDecision decide_restore(const RestoreTarget& target, const EssenceData& data) {
    RestoreDecision decision;
    if (data.lock_label == core::LockStatusLabel::MAYBE_LOCKED ||
        data.abandon_label == core::AbandonStatusLabel::MAYBE_ABANDONED) {
        decision.mismatch = "按钮状态无法识别";
        return decision;
    }
    const std::vector<std::string> differences = identity_differences(target, data);
    if (!differences.empty()) {
        decision.mismatch = fmt::format("该位置的基质已变化（{}）", fmt::join(differences, "；"));
        return decision;
    }
    decision.same_essence = true;
    const auto decide = [&decision](ActionType type, bool now, const std::optional<bool>& left, bool before) {
        if (!left) {
            return; // not the run's click: whatever the button shows is not the run's doing
        }
        if (now != *left) {
            decision.changed_since.push_back(type);
        } else if (now != before) {
            decision.clicks.push_back(type);
        }
    };
    decide(ActionType::CLICK_LOCK, data.lock_label == core::LockStatusLabel::LOCKED, target.lock_left,
           target.locked);
    decide(ActionType::CLICK_ABANDON, data.abandon_label == core::AbandonStatusLabel::ABANDONED,
           target.deprecate_left, target.deprecated);
    return decision;
}

} // namespace gemsight::scanner
