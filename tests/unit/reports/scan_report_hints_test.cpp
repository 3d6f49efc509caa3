// Stat-name hints in a scan report record: written only where there are some, read back as written.
#include "reports/scan_report.hpp"

#include <gtest/gtest.h>

namespace gemsight::reports {
namespace {

core::EssenceEvent skipped_record() {
    core::EssenceEvent record;
    record.stats = {std::nullopt, std::string("sec_crit"), std::nullopt};
    record.levels = {3, 2, 1};
    record.rarity = "5";
    record.quality = "skip";
    record.skip_reason = "unreadable";
    record.reason = "第 1 条属性无法识别";
    return record;
}

TEST(ScanReportHints, AreWrittenWithTheirTextAndReadBack) {
    core::EssenceEvent record = skipped_record();
    record.stat_hints = {{.row = 0, .stat_name = "灵巧提升", .text_read = "灵巧提开"},
                         {.row = 2, .stat_name = std::nullopt, .text_read = "潮汐共鸣"}};
    const auto json = to_json(record);
    ASSERT_TRUE(json.contains("stat_hints"));
    const auto& hints = json.at("stat_hints");
    ASSERT_EQ(hints.size(), 2U);
    EXPECT_EQ(hints[0].at("stat_row"), 1);
    EXPECT_EQ(hints[0].at("looks_like"), "灵巧提升");
    EXPECT_EQ(hints[0].at("text_read"), "灵巧提开");
    EXPECT_EQ(hints[0].at("hint"), "looks like 「灵巧提升」: calibrate on the Calibration page");
    EXPECT_EQ(hints[1].at("stat_row"), 3);
    EXPECT_TRUE(hints[1].at("looks_like").is_null());
    EXPECT_EQ(hints[1].at("hint"), "unknown stat '潮汐共鸣' — the game may have been updated");

    ScanReport report;
    report.name = "scan_20261218_010000";
    report.task_type = "essence";
    report.records = {record};
    const ScanReport back = scan_report_from_json(nlohmann::json::parse(to_json(report).dump()));
    ASSERT_EQ(back.records.size(), 1U);
    EXPECT_EQ(back.records[0].stat_hints, record.stat_hints);
}

TEST(ScanReportHints, ARecordWithoutHintsHasNoKey) {
    const auto json = to_json(skipped_record());
    EXPECT_FALSE(json.contains("stat_hints"));
    ScanReport report;
    report.name = "scan_20261218_010000";
    report.task_type = "essence";
    report.records = {skipped_record()};
    EXPECT_TRUE(
        scan_report_from_json(nlohmann::json::parse(to_json(report).dump())).records[0].stat_hints.empty());
}

} // namespace
} // namespace gemsight::reports
