// The preview, report and undo endpoints on the real server against the simulated game: a preview
// leaves the game as it was and its report matches the real scan's; the reports are listed, served
// as JSON and CSV by report name only; an undo started over the API puts the inventory back.
#include "api_test_fixture.hpp"

#include "reports/report_store.hpp"
#include "sim/model/norvane_game.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

namespace gemsight::integration {
namespace {

class ReportsApi : public ApiTest {
protected:
    std::vector<sim::Essence> inventory() { return world_.session.inventory(); }

    // The next run starts where a player starts one: at the top of the list.
    void scroll_to_top() {
        world_.session.game().with_game([](sim::NorvaneGame& game) { game.set_scroll_rows(0); });
    }

    nlohmann::json reports() {
        const auto reply = client_.get("/api/reports");
        EXPECT_EQ(reply.status, 200);
        return reply.json().at("reports");
    }

    nlohmann::json report(const std::string& name) {
        const auto reply = client_.get("/api/reports/" + name);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.json();
    }

    // Each record's stat names in the CSV file are the data set's names of the report's stat IDs (the
    // data file read here, not through the program's data loader).
    static void expect_stat_names_beside_ids(const std::string& csv, const nlohmann::json& report) {
        std::ifstream file(std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources/data/v2/EssenceStat.json");
        const auto stats = nlohmann::json::parse(file);
        const std::string header = "属性1,属性1名称,等级1,属性2,属性2名称,等级2,属性3,属性3名称,等级3,";
        ASSERT_NE(csv.find(header), std::string::npos);
        std::size_t line_start = csv.find("\r\n") + 2;
        for (const auto& record : report.at("records")) {
            const std::size_t line_end = csv.find("\r\n", line_start);
            const std::string line = csv.substr(line_start, line_end - line_start);
            line_start = line_end + 2;
            std::string expected = fmt::format("{},{},{}", record.at("page").get<int>(),
                                               record.at("row").get<int>(), record.at("column").get<int>());
            for (std::size_t i = 0; i < 3; ++i) {
                const auto& stat = record.at("stats")[i];
                const auto& level = record.at("levels")[i];
                expected += fmt::format(
                    ",{},{},{}", stat.is_null() ? "" : stat.get<std::string>(),
                    stat.is_null() ? "" : stats.at(stat.get<std::string>()).at("name").get<std::string>(),
                    level.is_null() ? "" : std::to_string(level.get<int>()));
            }
            EXPECT_EQ(line.rfind(expected + ",", 0), 0U) << line;
        }
    }

    // Everything a preview and the real scan after it must agree on, per record.
    static std::vector<nlohmann::json> decisions(const nlohmann::json& report) {
        std::vector<nlohmann::json> out;
        for (const auto& record : report.at("records")) {
            nlohmann::json buttons = nlohmann::json::array();
            for (const auto& click : record.at("clicks")) {
                buttons.push_back(click.at("button"));
            }
            out.push_back({record.at("page"), record.at("row"), record.at("column"), record.at("stats"),
                           record.at("levels"), record.at("rarity"), record.at("locked_before"),
                           record.at("deprecated_before"), record.at("verdict"), record.at("reason"),
                           record.at("matched_weapons"), buttons});
        }
        return out;
    }
};

TEST_F(ReportsApi, PreviewThenScanThenUndoOverTheApi) {
    ASSERT_EQ(client_.post("/api/config", R"({"trash_action": "deprecate"})").status, 200);
    const auto before = inventory();

    ASSERT_EQ(client_.post("/api/start_scanning", R"({"dry_run": true})").status, 200);
    ASSERT_TRUE(world_.events.wait_for_type("task_finished", 1));
    EXPECT_TRUE(inventory() == before) << "a preview clicks no button";
    auto list = reports();
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].at("dry_run"), true);
    EXPECT_EQ(list[0].at("task_type"), "essence");
    EXPECT_EQ(list[0].at("end_reason"), "completed");
    const std::string preview_name = list[0].at("name");
    const auto preview = report(preview_name);
    EXPECT_EQ(preview.at("records").size(), before.size());
    EXPECT_EQ(preview.at("summary").at("clicks"), 0);

    scroll_to_top();
    ASSERT_EQ(client_.post("/api/toggle_scanning", R"({"task_type": "essence"})").status, 200);
    ASSERT_TRUE(world_.events.wait_for_type("task_finished", 2));
    EXPECT_FALSE(inventory() == before);
    list = reports();
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0].at("dry_run"), false) << "newest first";
    const std::string scan_name = list[0].at("name");
    const auto scan = report(scan_name + ".json");
    EXPECT_GT(scan.at("summary").at("clicks"), 0);
    EXPECT_EQ(decisions(preview), decisions(scan));

    const auto csv = client_.get("/api/reports/" + scan_name + ".csv");
    ASSERT_EQ(csv.status, 200);
    EXPECT_EQ(csv.header("Content-Type").value_or(""), "text/csv; charset=utf-8");
    EXPECT_EQ(csv.body.rfind("\xEF\xBB\xBF", 0), 0U) << "starts with the byte order mark";
    EXPECT_EQ(static_cast<std::size_t>(std::count(csv.body.begin(), csv.body.end(), '\n')),
              before.size() + 1);
    expect_stat_names_beside_ids(csv.body, scan);

    const auto refused = client_.post("/api/reports/" + preview_name + "/undo");
    EXPECT_EQ(refused.status, 400) << refused.body;

    scroll_to_top();
    const auto undo = client_.post("/api/reports/" + scan_name + "/undo");
    ASSERT_EQ(undo.status, 200) << undo.body;
    EXPECT_EQ(undo.body, "null");
    ASSERT_TRUE(world_.events.wait_for_type("task_finished", 3));
    EXPECT_TRUE(inventory() == before) << "the undo puts every essence back";
    list = reports();
    ASSERT_EQ(list.size(), 3U);
    EXPECT_EQ(list[0].at("task_type"), "undo");
    EXPECT_EQ(list[0].at("source_report"), scan_name);
    EXPECT_EQ(list[0].at("summary").at("restored"), scan.at("summary").at("changed"));
    const auto started = world_.events.of_type("task_started");
    ASSERT_EQ(started.size(), 3U);
    EXPECT_EQ(started[0].value("dry_run", false), true);
    EXPECT_EQ(started[1].value("dry_run", false), false);
    EXPECT_EQ(started[2].at("task_type"), "undo");
}

TEST_F(ReportsApi, OnlyReportNamesReachTheReportsFolder) {
    // A file beside the reports that a crafted name might try to reach.
    std::filesystem::create_directories(world_.reports_dir);
    {
        std::ofstream secret(world_.reports_dir / "secret.json");
        secret << R"({"name": "scan_20260101_000000"})";
    }
    for (const std::string target : {
             "/api/reports/secret",
             "/api/reports/secret.json",
             "/api/reports/..%2Fsecret",
             "/api/reports/..%2F..%2Fconfig.json",
             "/api/reports/scan_20261215_1000",
             "/api/reports/scan_20261215_100000.txt",
             "/api/reports/scan_20261215_100000%2F..%2Fsecret",
             "/api/reports/%2Fetc%2Fpasswd",
             "/api/reports/scan_20261215_100000_0",
         }) {
        const auto reply = client_.get(target);
        EXPECT_EQ(reply.status, 400) << target << ": " << reply.body;
        EXPECT_EQ(reply.json().at("detail"), "Invalid report name") << target;
    }
    const auto absent = client_.get("/api/reports/scan_20261215_100000");
    EXPECT_EQ(absent.status, 404);
    EXPECT_EQ(absent.json().at("detail"), "Report not found");
    EXPECT_EQ(client_.get("/api/reports/scan_20261215_100000.csv").status, 404);
    EXPECT_EQ(client_.post("/api/reports/..%2Fsecret/undo").status, 400);
    EXPECT_EQ(client_.post("/api/reports/scan_20261215_100000/undo").status, 404);
    EXPECT_EQ(reports(), nlohmann::json::array()) << "foreign files are not listed";
}

// Reading reports reads files from disk (the list, every one of them): as for a POST, no other site's
// page may ask, while the UI and local programs are served.
TEST_F(ReportsApi, ForeignPagesCannotMakeTheServerReadReports) {
    for (const std::string target :
         {"/api/reports", "/api/reports/scan_20261215_100000", "/api/reports/scan_20261215_100000.csv"}) {
        for (const test_support::HeaderList& headers : std::vector<test_support::HeaderList>{
                 {{"Origin", "http://evil.example"}}, {{"Sec-Fetch-Site", "cross-site"}}}) {
            const auto reply = client_.get(target, headers);
            EXPECT_EQ(reply.status, 403) << target << " " << headers[0].first;
        }
        EXPECT_NE(client_.get(target, {{"Origin", kUiOrigin}}).status, 403) << target;
        EXPECT_NE(client_.get(target).status, 403) << target;
    }
}

// Reports written straight into the folder, named by their start times: newest last in the list.
std::vector<std::string> write_reports(const std::filesystem::path& folder, int count) {
    reports::ReportStore store(folder);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(store.save({.name = fmt::format("scan_20261215_1000{:02}", i),
                                    .task_type = "essence",
                                    .started_at = fmt::format("2026-12-15 10:00:{:02}", i),
                                    .end_reason = "completed"}));
    }
    return names;
}

TEST_F(ReportsApi, TheListComesPageByPageNewestFirst) {
    const auto names = write_reports(world_.reports_dir, 5);
    const auto names_on = [this](const std::string& query) {
        const auto reply = client_.get("/api/reports" + query);
        EXPECT_EQ(reply.status, 200) << query << ": " << reply.body;
        const auto body = reply.json();
        EXPECT_EQ(body.at("total"), 5) << query;
        std::vector<std::string> out;
        for (const auto& entry : body.at("reports")) {
            out.push_back(entry.at("name"));
        }
        return out;
    };
    EXPECT_EQ(names_on(""), (std::vector<std::string>{names[4], names[3], names[2], names[1], names[0]}));
    EXPECT_EQ(names_on("?limit=2"), (std::vector<std::string>{names[4], names[3]}));
    EXPECT_EQ(names_on("?page=2&limit=2"), (std::vector<std::string>{names[2], names[1]}));
    EXPECT_EQ(names_on("?page=3&limit=2"), (std::vector<std::string>{names[0]}));
    EXPECT_TRUE(names_on("?page=4&limit=2").empty());
    const auto answer = client_.get("/api/reports?page=2&limit=2").json();
    EXPECT_EQ(answer.at("page"), 2);
    EXPECT_EQ(answer.at("limit"), 2);
    EXPECT_TRUE(client_.get("/api/reports").json().at("limit").is_null());

    for (const std::string query :
         {"?page=0", "?limit=0", "?limit=501", "?page=two", "?limit=", "?page=-1&limit=5"}) {
        const auto reply = client_.get("/api/reports" + query);
        EXPECT_EQ(reply.status, 422) << query << ": " << reply.body;
    }
}

// A delete takes the report's two files and says so; the list no longer has it, a second delete and a
// name that was never saved are 404, a name that is no report name is 400 and reaches no file, and no
// other site's page may delete.
TEST_F(ReportsApi, ADeleteRemovesBothFilesAndSaysWhatItDeleted) {
    const auto names = write_reports(world_.reports_dir, 2);
    const auto refused =
        client_.request("DELETE", "/api/reports/" + names[0], {}, {{"Origin", "http://evil.example"}});
    EXPECT_EQ(refused.status, 403);
    EXPECT_TRUE(std::filesystem::exists(world_.reports_dir / (names[0] + ".json")));

    const auto reply = client_.request("DELETE", "/api/reports/" + names[0], {}, {{"Origin", kUiOrigin}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json(),
              (nlohmann::json{{"deleted", names[0]}, {"files", {names[0] + ".json", names[0] + ".csv"}}}));
    EXPECT_FALSE(std::filesystem::exists(world_.reports_dir / (names[0] + ".json")));
    EXPECT_FALSE(std::filesystem::exists(world_.reports_dir / (names[0] + ".csv")));
    const auto list = reports();
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].at("name"), names[1]);

    const auto again = client_.request("DELETE", "/api/reports/" + names[0]);
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(again.json().at("detail"), "Report not found");
    std::ofstream(world_.reports_dir / "secret.json") << "{}";
    for (const std::string& name : std::vector<std::string>{"..%2Fsecret", "secret", names[1] + ".json",
                                                            "%2Ftmp%2Fx", names[1] + "%2F.."}) {
        const auto bad = client_.request("DELETE", "/api/reports/" + name);
        EXPECT_EQ(bad.status, 400) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(world_.reports_dir / "secret.json"));
    EXPECT_TRUE(std::filesystem::exists(world_.reports_dir / (names[1] + ".csv")));
}

TEST_F(ReportsApi, ABadPreviewFlagStartsNothing) {
    for (const std::string body : {R"({"dry_run": "maybe"})", R"([true])", "{"}) {
        const auto reply = client_.post("/api/start_scanning", body);
        EXPECT_EQ(reply.status, 422) << body;
    }
    const auto toggle = client_.post("/api/toggle_scanning", R"({"task_type": "essence", "dry_run": 3})");
    EXPECT_EQ(toggle.status, 422);
    EXPECT_EQ(client_.get("/api/scanning_status").json().at("is_running"), false);
    EXPECT_TRUE(world_.events.of_type("task_started").empty());
}

} // namespace
} // namespace gemsight::integration
