// The report's CSV form: cells that a spreadsheet would run as formulas are made text.
#include "reports/scan_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gemsight::reports {
namespace {

// The CSV's second line (the one record) split at its commas (the cases hold none inside a cell).
std::string record_line(const ScanReport& report) {
    const std::string csv = to_csv(report);
    const auto first_end = csv.find("\r\n");
    const auto second_end = csv.find("\r\n", first_end + 2);
    return csv.substr(first_end + 2, second_end - first_end - 2);
}

TEST(ScanReportCsv, FormulaLikeCellsGetALeadingApostropheAndPlainNumbersStayNumbers) {
    struct Case {
        std::string reason; // written into the "原因" cell
        std::string cell;   // how that cell reads in the file
    };
    const std::vector<Case> cases{
        {"=HYPERLINK(\"http://evil.example\")", "\"'=HYPERLINK(\"\"http://evil.example\"\")\""},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"\t=1", "'\t=1"},
        {"=1,2", "\"'=1,2\""},
        {"-5", "-5"},
        {"+2.5", "+2.5"},
        {"-", "'-"},
        {"a=b", "a=b"},
        {"宝藏", "宝藏"},
    };
    for (const Case& c : cases) {
        ScanReport report{.name = "scan_20261215_100000", .task_type = "essence"};
        core::EssenceEvent record;
        record.reason = c.reason;
        report.records.push_back(record);
        const std::string line = record_line(report);
        EXPECT_NE(line.find("," + c.cell + ","), std::string::npos) << c.reason << " -> " << line;
    }
}

} // namespace
} // namespace gemsight::reports
