// The calibration endpoints over the task service.
#include "api/calibration_routes.hpp"

#include "calibration/calibration_engine.hpp"
#include "profiles/profile_names.hpp"
#include "server/http_error.hpp"
#include "server/validation.hpp"

#include <opencv2/imgcodecs.hpp>

#include <charconv>

#include <utility>

namespace gemsight::api {
namespace {

CalibrationRequest read_calibration_request(const server::Request& request) {
    CalibrationRequest out;
    if (request.body.find_first_not_of(" \t\r\n") == std::string::npos) {
        return out;
    }
    const nlohmann::json body = server::parse_json_body(request);
    server::ValidationProblems problems;
    server::ObjectReader reader(body, problems);
    out.click_buttons = reader.optional<bool>("click_buttons", false, true).value_or(false);
    if (reader.has("profile_name") && !body.at("profile_name").is_null()) {
        out.profile_name = reader.required<std::string>("profile_name");
        // The name becomes a folder: only a safe single path component is accepted.
        if (out.profile_name) {
            if (const std::string why = profiles::unsafe_name_reason(*out.profile_name); !why.empty()) {
                problems.add(reader.loc_of("profile_name"), "invalid profile name: " + why, "value_error",
                             &body.at("profile_name"));
            }
        }
    }
    problems.raise_if_any();
    return out;
}

struct LabelsRequest {
    std::vector<calibration::CalibrationEngine::Correction> corrections;
    bool save_unverified = false;
};

// {"labels": [{"crop_id": int, "stat_id": string or null}, ...], "save_unverified": bool}
LabelsRequest read_labels_request(const server::Request& request) {
    const nlohmann::json body = server::parse_json_body(request);
    server::ValidationProblems problems;
    server::ObjectReader reader(body, problems);
    LabelsRequest out;
    out.save_unverified = reader.optional<bool>("save_unverified", false, true).value_or(false);
    const auto labels = reader.required<nlohmann::json>("labels");
    if (labels && !labels->is_array()) {
        problems.add(reader.loc_of("labels"), "Input should be a valid list", "list_type", &*labels);
    } else if (labels) {
        for (std::size_t index = 0; index < labels->size(); ++index) {
            nlohmann::json loc = reader.loc_of("labels");
            loc.push_back(index);
            server::ObjectReader item((*labels)[index], problems, loc);
            calibration::CalibrationEngine::Correction correction;
            correction.crop_id = item.required<int>("crop_id").value_or(-1);
            if (!item.has("stat_id")) {
                (void)item.required<std::string>("stat_id");
            } else if (!(*labels)[index].at("stat_id").is_null()) {
                correction.stat_id = item.required<std::string>("stat_id");
            }
            out.corrections.push_back(std::move(correction));
        }
    }
    problems.raise_if_any();
    return out;
}

std::shared_ptr<calibration::CalibrationEngine> calibration_engine_of(const CalibrationRouteDeps& deps) {
    return std::dynamic_pointer_cast<calibration::CalibrationEngine>(
        deps.scanner_service()->get_current_engine());
}

// Starting waits for the task lock: off the I/O thread.
constexpr server::RouteOptions kWaits{.execution = server::Execution::worker_pool};

} // namespace

server::Router make_calibration_routes(CalibrationRouteDeps deps) {
    server::Router routes;
    routes.post(
        "/start_calibration",
        [deps](const server::Request& request) {
            const CalibrationRequest calibration = read_calibration_request(request);
            deps.require_game_window(request);
            const auto engine = deps.calibration_engine(calibration);
            deps.scanner_service()->start_scan([&engine] { return engine; });
            return server::Response::null_json();
        },
        kWaits);
    routes.get(
        "/calibration_result",
        [deps](const server::Request&) {
            const auto engine = std::dynamic_pointer_cast<calibration::CalibrationEngine>(
                deps.scanner_service()->get_current_engine());
            if (!engine) {
                return server::Response::null_json();
            }
            return server::Response::json(nlohmann::json(calibration::to_json(engine->result())));
        },
        kWaits);
    // A stat-name crop of the last completed calibration walk, as PNG, by its look id.
    routes.get(
        "/calibration_crop/{crop_id}",
        [deps](const server::Request& request) {
            const std::string text{request.param("crop_id").value_or("")};
            int crop_id = -1;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), crop_id);
            if (error != std::errc{} || end != text.data() + text.size()) {
                throw server::HttpError(404, "No such crop");
            }
            const auto engine = calibration_engine_of(deps);
            if (!engine) {
                throw server::HttpError(404, "No such crop");
            }
            const std::optional<cv::Mat> crop = engine->look_crop(crop_id);
            std::vector<unsigned char> png;
            if (!crop || !cv::imencode(".png", *crop, png)) {
                throw server::HttpError(404, "No such crop");
            }
            server::Response response;
            response.content_type = "image/png";
            response.body.assign(png.begin(), png.end());
            response.headers.set("Cache-Control", "no-store");
            return response;
        },
        kWaits);
    routes.post(
        "/calibration_labels",
        [deps](const server::Request& request) {
            const LabelsRequest labels = read_labels_request(request);
            const auto service = deps.scanner_service();
            if (service->is_running()) {
                throw server::HttpError(409, "A task is running: correct the labels after it ends");
            }
            const auto engine = calibration_engine_of(deps);
            if (!engine) {
                throw server::HttpError(409, "There is no calibration to correct");
            }
            try {
                const auto relabelled = engine->relabel(labels.corrections, labels.save_unverified);
                nlohmann::ordered_json answer;
                answer["saved"] = relabelled.saved;
                answer["not_saved_because"] = relabelled.saved
                                                  ? nlohmann::ordered_json(nullptr)
                                                  : nlohmann::ordered_json(relabelled.not_saved_because);
                answer["result"] = calibration::to_json(relabelled.result);
                return server::Response::json(nlohmann::json(answer));
            } catch (const calibration::CorrectionRefused& refused) {
                throw server::HttpError(refused.bad_request() ? 422 : 409, refused.what());
            }
        },
        kWaits);
    return routes;
}

} // namespace gemsight::api
