// Turns a saved report into the undo's plan: every essence the report's run clicked, with the states
// it had before.
#pragma once

#include "reports/scan_report.hpp"
#include "scanner/restore_plan.hpp"

#include <memory>

namespace gemsight::reports {

// Records with at least one click made; a preview's records have none, so its plan is empty.
[[nodiscard]] std::shared_ptr<const scanner::RestorePlan> build_restore_plan(const ScanReport& report);

} // namespace gemsight::reports
