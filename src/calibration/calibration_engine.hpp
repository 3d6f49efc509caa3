// The calibration task: teaches recognition the player's own screen. It cuts the scene title, the
// lock and deprecate buttons in both states (only with the player's consent to click them and back),
// and the stat names met on a preview walk over the whole inventory; labels the stat names by OCR,
// verifies every new template against the crops it must read, and saves the result as a profile.
#pragma once

#include "calibration/calibration_result.hpp"
#include "core/event_sink.hpp"
#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "recognition/ocr/stat_name_labeller.hpp"
#include "scanner/scanner_context.hpp"
#include "settings/user_setting_manager.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gemsight::calibration {

struct CalibrationOptions {
    // The player agreed that the task clicks the selected essence's lock and deprecate buttons and back.
    bool click_buttons = false;
};

// Stores the templates as a profile and returns its name. Called once, at the end of a run that made
// at least one template; may throw (the run then reports the error).
using ProfileSaver = std::function<std::string(const std::vector<CalibratedTemplate>&)>;

class CalibrationEngine final : public core::AutomationEngine, public core::EventSource {
public:
    // The scene title's template sits this far inside its search region, as the shipped one does.
    static constexpr int SCENE_INSET_X = 6;
    static constexpr int SCENE_INSET_Y = 7;
    static constexpr double SETTLE_WAIT_SECONDS = 0.5;

    // `ctx` holds the shipped recognizers; `labeller` may be null (no OCR: groups stay unnamed);
    // `saver` may be empty (nothing is saved).
    CalibrationEngine(scanner::ScannerContext ctx, std::shared_ptr<core::ImageSource> image_source,
                      std::shared_ptr<core::WindowActions> window_actions,
                      std::shared_ptr<settings::UserSettingManager> user_setting_manager,
                      std::shared_ptr<const layout::ResolutionProfile> profile,
                      std::shared_ptr<const recognition::ocr::StatNameLabeller> labeller,
                      CalibrationOptions options, ProfileSaver saver);

    void execute(core::StopEvent& stop_event) override;
    [[nodiscard]] std::string_view task_type() const override { return "calibration"; }

    // A snapshot of the last run's result; safe from any thread.
    [[nodiscard]] CalibrationResult result() const;

private:
    // Each step returns false when the run must end there (the reason is in the result).
    bool prepare_window(CalibrationResult& result);
    bool cut_scene(CalibrationResult& result);
    bool cut_buttons(core::StopEvent& stop_event, CalibrationResult& result);
    bool walk_stat_names(core::StopEvent& stop_event, CalibrationResult& result);
    void save(CalibrationResult& result);
    void publish(const CalibrationResult& result);
    // The shipped context with the templates cut so far in place of the shipped ones.
    [[nodiscard]] scanner::ScannerContext walk_context(const CalibrationResult& result) const;
    void fail(CalibrationResult& result, const std::string& problem, core::TaskEndReason reason);

    scanner::ScannerContext ctx_;
    std::shared_ptr<core::ImageSource> image_source_;
    std::shared_ptr<core::WindowActions> window_actions_;
    std::shared_ptr<settings::UserSettingManager> user_setting_manager_;
    std::shared_ptr<const layout::ResolutionProfile> profile_;
    std::shared_ptr<const recognition::ocr::StatNameLabeller> labeller_;
    CalibrationOptions options_;
    ProfileSaver saver_;
    std::filesystem::path scratch_dir_; // the run's template tree, removed at its end

    mutable std::mutex result_mutex_;
    CalibrationResult result_;
};

} // namespace gemsight::calibration
