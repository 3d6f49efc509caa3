// The undo plan takes exactly the essences the report's run clicked, with their before-states.
#include "reports/restore_plan_builder.hpp"

#include <gtest/gtest.h>

namespace gemsight::reports {
namespace {

core::EssenceEvent record(int column, std::vector<core::EssenceClick> clicks) {
    core::EssenceEvent event;
    event.column = column;
    event.stats = {std::string("a"), std::string("b"), std::nullopt};
    event.levels = {1, 3, std::nullopt};
    event.rarity = "5";
    event.locked = true;
    event.clicks = std::move(clicks);
    return event;
}

TEST(RestorePlanBuilder, TakesTheClickedEssencesWithTheirBeforeStates) {
    ScanReport report{.name = "scan_20261215_100000", .task_type = "essence"};
    report.records = {record(1, {{.button = "lock", .clicked = true}}), record(2, {}),
                      record(3, {{.button = "deprecate", .clicked = false}})};
    const auto plan = build_restore_plan(report);
    ASSERT_EQ(plan->targets().size(), 1U);
    const scanner::RestoreTarget* target = plan->find({.page = 1, .row = 1, .column = 1});
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->locked);
    EXPECT_FALSE(target->deprecated);
    EXPECT_EQ(target->rarity, core::RarityLabel::FIVE);
    EXPECT_EQ(plan->source_report(), "scan_20261215_100000");
    EXPECT_EQ(plan->max_page(), 1);
}

TEST(RestorePlanBuilder, RecordsWhichButtonsTheRunClickedAndWhatItLeftThem) {
    ScanReport report{.name = "scan_20261215_100000", .task_type = "essence"};
    core::EssenceEvent unlocked = record(1, {{.button = "lock", .clicked = true}});
    unlocked.locked_after = false;
    unlocked.deprecated_after = false;
    core::EssenceEvent deprecated = record(2, {{.button = "deprecate", .clicked = true}});
    deprecated.locked_after = true;
    deprecated.deprecated_after = true;
    report.records = {unlocked, deprecated};
    const auto plan = build_restore_plan(report);
    const scanner::RestoreTarget* first = plan->find({.page = 1, .row = 1, .column = 1});
    const scanner::RestoreTarget* second = plan->find({.page = 1, .row = 1, .column = 2});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->lock_left, std::optional<bool>(false));
    EXPECT_EQ(first->deprecate_left, std::nullopt);
    EXPECT_EQ(second->lock_left, std::nullopt);
    EXPECT_EQ(second->deprecate_left, std::optional<bool>(true));
}

TEST(RestorePlanBuilder, KeepsWhatTheRunReadForCertainAtEveryPositionForTheNeighbourChecks) {
    ScanReport report{.name = "scan_20261215_100000", .task_type = "essence"};
    const auto with_skip = [](int column, const char* skip_reason) {
        core::EssenceEvent event = record(column, {});
        event.quality = "skip";
        event.skip_reason = skip_reason;
        return event;
    };
    core::EssenceEvent other = record(2, {});
    other.stats[2] = std::string("c");
    other.rarity = "4";
    report.records = {record(1, {{.button = "lock", .clicked = true}}),
                      other,
                      with_skip(3, "non_five_star"),
                      with_skip(4, "uncertain_state"),
                      with_skip(5, "unreadable"),
                      with_skip(6, "unsure_selection")};
    const auto plan = build_restore_plan(report);
    EXPECT_EQ(plan->targets().size(), 1U) << "only the clicked essence is put back";
    const scanner::EssenceIdentity* seen = plan->recorded({.page = 1, .row = 1, .column = 2});
    ASSERT_NE(seen, nullptr) << "an essence left alone still tells its neighbour where the list stood";
    EXPECT_EQ(seen->stats[2], std::optional<std::string>("c"));
    EXPECT_EQ(seen->rarity, core::RarityLabel::FOUR);
    for (const int column : {1, 3, 4}) {
        EXPECT_NE(plan->recorded({.page = 1, .row = 1, .column = column}), nullptr) << column;
    }
    // A panel read in part, or not proven to be the cell's own, tells nothing certain.
    for (const int column : {5, 6, 7}) {
        EXPECT_EQ(plan->recorded({.page = 1, .row = 1, .column = column}), nullptr) << column;
    }
}

} // namespace
} // namespace gemsight::reports
