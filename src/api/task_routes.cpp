// The automation endpoints over the task service, with the window guards in front of them.
#include "api/task_routes.hpp"

#include "scanner/scanner_engine.hpp"
#include "server/request_policy.hpp"
#include "server/validation.hpp"
#include "wiring/guards.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace gemsight::api {
namespace {

// The guards of every automation request, in their order.
void run_guards(const TaskRouteDeps& deps, const server::Request& request) {
    const auto game = deps.game_window_manager();
    wiring::require_game_or_webview_is_active(*game, *deps.webview_window_manager(),
                                              is_ui_page_request(request, deps.ui_origins)
                                                  ? wiring::RequestSource::ui_page
                                                  : wiring::RequestSource::other);
    wiring::require_game_window_exists(*game);
}

struct ToggleRequest {
    TaskType task_type = TaskType::ESSENCE;
    bool dry_run = false;
};

ToggleRequest read_toggle_request(const server::Request& request) {
    const nlohmann::json body = server::parse_json_body(request);
    server::ValidationProblems problems;
    server::ObjectReader reader(body, problems);
    const auto value = reader.required_choice("task_type", {"essence", "delivery_claim"});
    const auto dry_run = reader.optional<bool>("dry_run", false, true);
    problems.raise_if_any();
    return {.task_type = *value == "essence" ? TaskType::ESSENCE : TaskType::DELIVERY_CLAIM,
            .dry_run = *dry_run};
}

// The start request's body is optional: none (or an empty one) is the plain scan.
bool read_start_dry_run(const server::Request& request) {
    if (request.body.find_first_not_of(" \t\r\n") == std::string::npos) {
        return false;
    }
    const nlohmann::json body = server::parse_json_body(request);
    server::ValidationProblems problems;
    server::ObjectReader reader(body, problems);
    const auto dry_run = reader.optional<bool>("dry_run", false, true);
    problems.raise_if_any();
    return *dry_run;
}

// The stop request's body is optional: none, an empty one or a null "task_type" stops whatever
// runs; a "task_type" stops only a task of that kind.
std::optional<std::string> read_stop_task_type(const server::Request& request) {
    if (request.body.find_first_not_of(" \t\r\n") == std::string::npos) {
        return std::nullopt;
    }
    const nlohmann::json body = server::parse_json_body(request);
    server::ValidationProblems problems;
    server::ObjectReader reader(body, problems);
    std::optional<std::string> task_type;
    if (reader.is_object() && reader.has("task_type") && !body.at("task_type").is_null()) {
        task_type =
            reader.choice("task_type", {"essence", "recognize_once", "delivery_claim", "undo", "calibration"},
                          std::nullopt);
    }
    problems.raise_if_any();
    return task_type;
}

nlohmann::json task_json(const std::optional<services::TaskIdentity>& task) {
    if (!task) {
        return nullptr;
    }
    return {{"task_type", task->task_type}, {"dry_run", task->dry_run}};
}

// A preview is the grid engine with its clicks on the buttons left out.
void make_preview(core::AutomationEngine& engine) {
    auto* grid = dynamic_cast<scanner::ScannerEngine*>(&engine);
    if (grid == nullptr) {
        throw std::logic_error("The grid engine cannot preview");
    }
    scanner::ScanOptions options = grid->scan_options();
    options.dry_run = true;
    grid->set_scan_options(std::move(options));
}

// Starting waits for the task lock and stopping for the worker: off the I/O thread.
constexpr server::RouteOptions kWaits{.execution = server::Execution::worker_pool};

} // namespace

bool is_ui_page_request(const server::Request& request, const std::vector<std::string>& ui_origins) {
    const auto origin_header = request.headers.get("Origin");
    if (!origin_header) {
        return false;
    }
    // Browsers send the serialised origin; anything else is not a page's.
    const auto origin = server::origin_of(*origin_header);
    if (!origin || *origin != *origin_header) {
        return false;
    }
    if (const auto host = request.headers.get("Host")) {
        const auto own = server::origin_of("http://" + std::string(*host));
        if (own && *own == *origin) {
            return true;
        }
    }
    return std::any_of(ui_origins.begin(), ui_origins.end(), [&](const std::string& url) {
        const auto ui_origin = server::origin_of(url);
        return ui_origin && *ui_origin == *origin;
    });
}

server::Router make_task_routes(TaskRouteDeps deps) {
    server::Router routes;
    routes.post(
        "/recognize_once",
        [deps](const server::Request& request) {
            run_guards(deps, request);
            const auto engine = deps.one_time_recognition_engine(deps.resolution_profile());
            deps.scanner_service()->start_scan([&engine] { return engine; });
            return server::Response::null_json();
        },
        kWaits);
    routes.post(
        "/start_scanning",
        [deps](const server::Request& request) {
            run_guards(deps, request);
            const bool dry_run = read_start_dry_run(request);
            const auto engine = deps.scanner_engine(deps.resolution_profile());
            if (dry_run) {
                make_preview(*engine);
            }
            deps.scanner_service()->toggle_scan([&engine] { return engine; });
            return server::Response::null_json();
        },
        kWaits);
    routes.post(
        "/toggle_scanning",
        [deps](const server::Request& request) {
            run_guards(deps, request);
            const ToggleRequest toggle = read_toggle_request(request);
            // Both candidates are built, whatever runs next, so a toggle that only stops
            // still needs a measurable game window; they share the request's one layout.
            const auto profile = deps.resolution_profile();
            const auto grid_engine = deps.scanner_engine(profile);
            const auto delivery_engine = deps.delivery_claimer_engine(profile);
            // "dry_run" concerns the essence scan only; the delivery claimer has nothing to preview.
            if (toggle.dry_run && toggle.task_type == TaskType::ESSENCE) {
                make_preview(*grid_engine);
            }
            deps.scanner_service()->toggle_scan(
                [&] { return toggle.task_type == TaskType::ESSENCE ? grid_engine : delivery_engine; });
            return server::Response::null_json();
        },
        kWaits);
    // Never starts anything and needs no game window: a stop must work whatever the game does.
    routes.post(
        "/stop_task",
        [deps](const server::Request& request) {
            const auto task_type = read_stop_task_type(request);
            const services::StopOutcome outcome = deps.scanner_service()->stop_running_task(task_type);
            return server::Response::json(
                {{"stopped", task_json(outcome.stopped)}, {"running", task_json(outcome.left_running)}});
        },
        kWaits);
    routes.get(
        "/weapon_essence_counts",
        [deps](const server::Request&) {
            nlohmann::json counts = nlohmann::json::object();
            for (const auto& [weapon_id, count] : deps.scanner_service()->get_weapon_essence_counts()) {
                counts[weapon_id] = count;
            }
            nlohmann::json body{{"counts", counts}};
            // Only a scan that left essences alone reports them, so a clean scan's answer keeps its shape.
            if (const int skipped = deps.scanner_service()->get_skipped_essence_count(); skipped > 0) {
                body["skipped"] = skipped;
            }
            return server::Response::json(body);
        },
        kWaits);
    routes.get(
        "/scanning_status",
        [deps](const server::Request&) {
            return server::Response::json({{"is_running", deps.scanner_service()->is_running()}});
        },
        kWaits);
    return routes;
}

} // namespace gemsight::api
