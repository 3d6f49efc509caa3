// The scan report endpoints: the list of saved reports, one report (JSON or its CSV file), and the
// undo of a report, which starts as a task of the task service.
#pragma once

#include "core/interfaces.hpp"
#include "reports/report_store.hpp"
#include "scanner/restore_plan.hpp"
#include "server/router.hpp"
#include "services/scanner_service.hpp"

#include <functional>
#include <memory>

namespace gemsight::api {

struct ReportRouteDeps {
    std::function<std::shared_ptr<reports::ReportStore>()> report_store;
    std::function<std::shared_ptr<services::ScannerService>()> scanner_service;
    // The automation guards, "active" then "exists"; they throw when the request may not act.
    std::function<void(const server::Request&)> run_guards;
    // A fresh undo engine for a plan, measuring the game window now.
    std::function<std::shared_ptr<core::AutomationEngine>(std::shared_ptr<const scanner::RestorePlan>)>
        undo_engine;
};

// GET /reports (newest first; `page` from 1 and `limit` cut it into pages, and the answer says the
// total), GET /reports/{name} (".json" or ".csv" may follow the name; without one, JSON),
// DELETE /reports/{name} (both files; answers what it deleted, 404 when there is no such report),
// POST /reports/{name}/undo; relative to "/api". A name that is not a report name answers 400.
[[nodiscard]] server::Router make_report_routes(ReportRouteDeps deps);

} // namespace gemsight::api
