// The route groups' dependencies taken from the process's providers.
#pragma once

#include "api/calibration_routes.hpp"
#include "api/list_routes.hpp"
#include "api/preflight_routes.hpp"
#include "api/report_routes.hpp"
#include "api/screenshot_routes.hpp"
#include "api/settings_routes.hpp"
#include "api/static_data_routes.hpp"
#include "api/task_routes.hpp"

#include <string>
#include <vector>

namespace gemsight::api {

[[nodiscard]] SettingsRouteDeps wired_settings_route_deps();
[[nodiscard]] TaskRouteDeps wired_task_route_deps(std::vector<std::string> ui_origins);
[[nodiscard]] StaticDataRouteDeps wired_static_data_route_deps();
[[nodiscard]] ScreenshotRouteDeps wired_screenshot_route_deps(std::vector<std::string> ui_origins);
[[nodiscard]] ReportRouteDeps wired_report_route_deps(std::vector<std::string> ui_origins);
[[nodiscard]] PreflightRouteDeps wired_preflight_route_deps();
[[nodiscard]] ListRouteDeps wired_list_route_deps(std::vector<std::string> ui_origins);
[[nodiscard]] CalibrationRouteDeps wired_calibration_route_deps(std::vector<std::string> ui_origins);

} // namespace gemsight::api
