// Reports are read from the store by name only; the undo runs the guards, checks the report has
// something to undo and hands its plan to the task service, one task at a time.
#include "api/report_routes.hpp"

#include "api/json_response.hpp"
#include "logging/logger.hpp"
#include "reports/restore_plan_builder.hpp"
#include "server/http_error.hpp"
#include "server/validation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gemsight::api {
namespace {

enum class ReportForm { json, csv };

struct ReportRequest {
    std::string name;
    ReportForm form = ReportForm::json;
};

// "{name}", "{name}.json" or "{name}.csv"; anything else is refused before a path is built from it.
ReportRequest read_report_name(const server::Request& request, bool allow_extension) {
    std::string text(request.param("name").value_or(""));
    ReportRequest out;
    const auto strip = [&](std::string_view extension) {
        if (allow_extension && text.size() > extension.size() && text.ends_with(extension)) {
            text.resize(text.size() - extension.size());
            return true;
        }
        return false;
    };
    if (strip(".csv")) {
        out.form = ReportForm::csv;
    } else {
        strip(".json");
    }
    if (!reports::is_report_name(text)) {
        throw server::HttpError(400, "Invalid report name");
    }
    out.name = std::move(text);
    return out;
}

nlohmann::ordered_json list_entry(const reports::ReportListEntry& entry) {
    return {{"name", entry.name},
            {"task_type", entry.task_type},
            {"dry_run", entry.dry_run},
            {"source_report", entry.source_report.empty() ? nlohmann::ordered_json(nullptr)
                                                          : nlohmann::ordered_json(entry.source_report)},
            {"started_at", entry.started_at},
            {"end_reason", entry.end_reason},
            {"summary", reports::to_json(entry.summary)}};
}

// One page of the list: `page` from 1; without a limit, every report on one page.
struct ListWindow {
    int page = 1;
    std::optional<int> limit;
};

constexpr int kMaxReportsPerPage = 500;

ListWindow read_list_window(const server::Request& request) {
    server::ValidationProblems problems;
    ListWindow list_window;
    server::read_int_query(request, "page", list_window.page, problems);
    server::check_query_at_least("page", list_window.page, 1, problems);
    if (request.query_value("limit")) {
        int limit = 0;
        server::read_int_query(request, "limit", limit, problems);
        server::check_query_at_least("limit", limit, 1, problems);
        server::check_query_at_most("limit", limit, kMaxReportsPerPage, problems);
        list_window.limit = limit;
    }
    problems.raise_if_any();
    return list_window;
}

constexpr server::RouteOptions kWaits{.execution = server::Execution::worker_pool};
// Reading reports reads files (the list reads every one): no other site's page may ask for that.
constexpr server::RouteOptions kCostlyRead{.execution = server::Execution::worker_pool,
                                           .foreign_pages = server::ForeignPages::refused};

} // namespace

server::Router make_report_routes(ReportRouteDeps deps) {
    server::Router routes;
    routes.get(
        "/reports",
        [deps](const server::Request& request) {
            const ListWindow list_window = read_list_window(request);
            const auto entries = deps.report_store()->list();
            const auto total = static_cast<std::ptrdiff_t>(entries.size());
            const std::ptrdiff_t first =
                list_window.limit ? std::min<std::ptrdiff_t>(total, std::ptrdiff_t{list_window.page - 1} *
                                                                        *list_window.limit)
                                  : (list_window.page == 1 ? 0 : total);
            const std::ptrdiff_t last =
                list_window.limit ? std::min<std::ptrdiff_t>(total, first + *list_window.limit) : total;
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (auto it = entries.begin() + first; it != entries.begin() + last; ++it) {
                list.push_back(list_entry(*it));
            }
            return ordered_json_response(
                {{"reports", std::move(list)},
                 {"total", total},
                 {"page", list_window.page},
                 {"limit", list_window.limit ? nlohmann::ordered_json(*list_window.limit)
                                             : nlohmann::ordered_json(nullptr)}});
        },
        kCostlyRead);
    // Deleting changes files: the server refuses it to other sites' pages as every state-changing
    // method. Both files go, or neither.
    routes.del(
        "/reports/{name}",
        [deps](const server::Request& request) {
            const ReportRequest wanted = read_report_name(request, false);
            std::optional<std::vector<std::string>> deleted;
            try {
                deleted = deps.report_store()->remove(wanted.name);
            } catch (const std::exception& e) {
                logging::logger().error("删除扫描报告 {} 时出错：{}", wanted.name, e.what());
                throw server::HttpError(500,
                                        fmt::format("Cannot delete report {}: {}", wanted.name, e.what()));
            }
            if (!deleted) {
                throw server::HttpError(404, "Report not found");
            }
            logging::logger().info("已删除扫描报告 {}。", wanted.name);
            return ordered_json_response({{"deleted", wanted.name}, {"files", *deleted}});
        },
        kCostlyRead);
    routes.get(
        "/reports/{name}",
        [deps](const server::Request& request) {
            const ReportRequest wanted = read_report_name(request, true);
            const auto store = deps.report_store();
            if (wanted.form == ReportForm::csv) {
                const auto path = store->csv_path(wanted.name);
                if (!path) {
                    throw server::HttpError(404, "Report not found");
                }
                server::Response response = server::Response::file_body(*path, "text/csv; charset=utf-8");
                response.headers.set("Content-Disposition",
                                     fmt::format("attachment; filename=\"{}.csv\"", wanted.name));
                return response;
            }
            const auto report = store->load(wanted.name);
            if (!report) {
                throw server::HttpError(404, "Report not found");
            }
            return ordered_json_response(reports::to_json(*report));
        },
        kCostlyRead);
    routes.post(
        "/reports/{name}/undo",
        [deps](const server::Request& request) {
            deps.run_guards(request);
            const ReportRequest wanted = read_report_name(request, false);
            const auto report = deps.report_store()->load(wanted.name);
            if (!report) {
                throw server::HttpError(404, "Report not found");
            }
            if (report->dry_run) {
                throw server::HttpError(400, "A preview clicked nothing: there is nothing to undo");
            }
            auto plan = reports::build_restore_plan(*report);
            if (plan->empty()) {
                throw server::HttpError(400, "The report's run clicked nothing: there is nothing to undo");
            }
            const auto service = deps.scanner_service();
            // The check and the start are one step: the service calls the factory under its lock only
            // when nothing runs, so a start from another request cannot come between them.
            bool started = false;
            service->start_scan([&] {
                started = true;
                return deps.undo_engine(plan);
            });
            if (!started) {
                if (service->is_closing()) {
                    throw server::HttpError(503, "Gemsight is exiting");
                }
                throw server::HttpError(409, "A task is already running");
            }
            return server::Response::null_json();
        },
        kWaits);
    return routes;
}

} // namespace gemsight::api
