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

} // namespace
} // namespace gemsight::reports
