// The undo plan of a report: the before-states of the essences its run changed.
#include "reports/restore_plan_builder.hpp"

#include <algorithm>

namespace gemsight::reports {

namespace {

scanner::EssenceIdentity identity_of(const core::EssenceEvent& record) {
    scanner::EssenceIdentity identity;
    for (std::size_t i = 0; i < record.stats.size(); ++i) {
        identity.stats[i] = record.stats[i];
        identity.levels[i] = record.levels[i];
    }
    identity.rarity = core::parse_label<core::RarityLabel>(record.rarity).value_or(core::RarityLabel::OTHER);
    return identity;
}

// A record whose panel was read in full on the essence the run had selected: an unreadable panel,
// an unconfirmed selection or a position an undo never reached tell nothing certain about the cell.
bool read_with_certainty(const core::EssenceEvent& record) {
    return record.skip_reason != "unreadable" && record.skip_reason != "unsure_selection" &&
           record.skip_reason != "not_reached";
}

} // namespace

std::shared_ptr<const scanner::RestorePlan> build_restore_plan(const ScanReport& report) {
    std::vector<scanner::RestoreTarget> targets;
    std::vector<scanner::RecordedEssence> recorded;
    for (const core::EssenceEvent& record : report.records) {
        if (read_with_certainty(record)) {
            recorded.push_back({.position = {.page = record.page, .row = record.row, .column = record.column},
                                .identity = identity_of(record)});
        }
        const bool clicked = std::any_of(record.clicks.begin(), record.clicks.end(),
                                         [](const core::EssenceClick& click) { return click.clicked; });
        // A click is only ever made on known states, so both are known here.
        if (!clicked || !record.lock_known || !record.deprecate_known) {
            continue;
        }
        scanner::RestoreTarget target;
        static_cast<scanner::EssenceIdentity&>(target) = identity_of(record);
        target.position = {.page = record.page, .row = record.row, .column = record.column};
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
    return std::make_shared<const scanner::RestorePlan>(report.name, targets, recorded);
}

} // namespace gemsight::reports
