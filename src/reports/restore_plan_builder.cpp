// The undo plan of a report: the before-states of the essences its run changed.
#include "reports/restore_plan_builder.hpp"

#include <algorithm>

namespace gemsight::reports {

std::shared_ptr<const scanner::RestorePlan> build_restore_plan(const ScanReport& report) {
    std::vector<scanner::RestoreTarget> targets;
    for (const core::EssenceEvent& record : report.records) {
        const bool clicked = std::any_of(record.clicks.begin(), record.clicks.end(),
                                         [](const core::EssenceClick& click) { return click.clicked; });
        // A click is only ever made on known states, so both are known here.
        if (!clicked || !record.lock_known || !record.deprecate_known) {
            continue;
        }
        scanner::RestoreTarget target;
        target.position = {.page = record.page, .row = record.row, .column = record.column};
        for (std::size_t i = 0; i < record.stats.size(); ++i) {
            target.stats[i] = record.stats[i];
            target.levels[i] = record.levels[i];
        }
        target.rarity =
            core::parse_label<core::RarityLabel>(record.rarity).value_or(core::RarityLabel::OTHER);
        target.locked = record.locked;
        target.deprecated = record.deprecated;
        for (const core::EssenceClick& click : record.clicks) {
            if (!click.clicked) {
                continue;
            }
            if (click.button == "lock") {
                target.lock_left = record.locked_after;
            } else {
                target.deprecate_left = record.deprecated_after;
            }
        }
        targets.push_back(std::move(target));
    }
    return std::make_shared<const scanner::RestorePlan>(report.name, targets);
}

} // namespace gemsight::reports
