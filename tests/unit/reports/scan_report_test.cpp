// The report's CSV form: cells that a spreadsheet would run as formulas are made text, and names stand
// beside the IDs they name.
#include "reports/scan_report.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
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

// The lines of a CSV whose cells hold no comma, each split into its cells.
std::vector<std::vector<std::string>> cells_of(std::string csv) {
    csv.erase(0, 3); // the byte order mark
    std::vector<std::vector<std::string>> lines;
    for (std::size_t start = 0; start < csv.size();) {
        const std::size_t end = csv.find("\r\n", start);
        const std::string text = csv.substr(start, end - start);
        std::vector<std::string> cells;
        std::stringstream line(text);
        for (std::string cell; std::getline(line, cell, ',');) {
            cells.push_back(cell);
        }
        if (text.ends_with(',')) { // getline leaves out an empty last cell
            cells.emplace_back();
        }
        lines.push_back(cells);
        start = end + 2;
    }
    return lines;
}

// Readers that know the ID columns find them under their headers as before; each ID column has a
// name column right after it, filled from the lookups (an unknown stat leaves it empty, an unknown
// weapon is listed by its ID among the names), and without lookups the name columns are empty.
TEST(ScanReportCsv, NamesStandBesideTheIdsTheyName) {
    ScanReport report{.name = "scan_20261215_100000", .task_type = "essence"};
    core::EssenceEvent record;
    record.stats = {std::string("attr_vigor"), std::nullopt, std::string("skill_unknown")};
    record.levels = {2, std::nullopt, 1};
    record.matched_weapons = {"wpn_sword_01", "wpn_gone"};
    report.records.push_back(record);
    const std::map<std::string, std::string, std::less<>> stats{{"attr_vigor", "体魄提升"}};
    const std::map<std::string, std::string, std::less<>> weapons{{"wpn_sword_01", "晨曦短刃"}};
    const auto lookup = [](const auto& table) {
        return [&table](std::string_view id) -> std::optional<std::string> {
            const auto found = table.find(id);
            return found == table.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
    };
    const ReportNames names{.stat = lookup(stats), .weapon = lookup(weapons)};

    const struct {
        const char* name;
        const ReportNames* names;
        std::map<std::string, std::string> expected; // header -> cell
    } cases[] = {
        {"with names",
         &names,
         {{"属性1", "attr_vigor"},
          {"属性1名称", "体魄提升"},
          {"等级1", "2"},
          {"属性2", ""},
          {"属性2名称", ""},
          {"属性3", "skill_unknown"},
          {"属性3名称", ""},
          {"等级3", "1"},
          {"匹配武器", "wpn_sword_01 wpn_gone"},
          {"匹配武器名称", "晨曦短刃、wpn_gone"}}},
        {"without lookups",
         nullptr,
         {{"属性1", "attr_vigor"},
          {"属性1名称", ""},
          {"匹配武器", "wpn_sword_01 wpn_gone"},
          {"匹配武器名称", "wpn_sword_01、wpn_gone"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = cells_of(c.names ? to_csv(report, *c.names) : to_csv(report));
        ASSERT_EQ(lines.size(), 2U);
        const auto& header = lines[0];
        ASSERT_EQ(lines[1].size(), header.size());
        for (const char* id_column : {"属性1", "属性2", "属性3", "匹配武器"}) {
            const auto at = std::find(header.begin(), header.end(), id_column);
            ASSERT_NE(at, header.end()) << id_column;
            ASSERT_NE(at + 1, header.end());
            EXPECT_EQ(*(at + 1), std::string(id_column) + "名称");
        }
        for (const auto& [column, cell] : c.expected) {
            const auto at = std::find(header.begin(), header.end(), column);
            ASSERT_NE(at, header.end()) << column;
            EXPECT_EQ(lines[1][static_cast<std::size_t>(at - header.begin())], cell) << column;
        }
    }
}

} // namespace
} // namespace gemsight::reports
