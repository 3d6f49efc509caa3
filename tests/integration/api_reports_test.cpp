// The preview, report and undo endpoints on the real server against the simulated game: a preview
// leaves the game as it was and its report matches the real scan's; the reports are listed, served
// as JSON and CSV by report name only; an undo started over the API puts the inventory back.
#include "api_test_fixture.hpp"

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
