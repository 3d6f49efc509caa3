// The calibration task: teaches recognition the player's own screen. It cuts the scene title, the
// lock and deprecate buttons in both states (only with the player's consent to click them and back),
// and the stat names met on a preview walk over the whole inventory; labels the stat names by OCR,
// verifies every new template against the crops it must read, and saves the result as a profile.
#pragma once

#include "calibration/calibration_result.hpp"
#include "calibration/stat_crop_groups.hpp"
#include "calibration/stat_name_calibration.hpp"
#include "core/event_sink.hpp"
#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "recognition/ocr/stat_name_labeller.hpp"
#include "scanner/scanner_context.hpp"
#include "settings/user_setting_manager.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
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

    // A snapshot of the last run's result; safe from any thread. Published as the run goes (the steps
    // done, the essences walked), whole at its end.
    [[nodiscard]] CalibrationResult result() const;

    // The first crop of one look-alike cluster of the last completed walk (a group's `look_ids`).
    [[nodiscard]] std::optional<cv::Mat> look_crop(int look_id) const;

    // The player's label for one look-alike cluster of the last completed walk, by its id (a
    // group's `look_ids`); no stat id sets it aside.
    struct Correction {
        int crop_id = -1;
        std::optional<std::string> stat_id;
    };
    struct Relabelled {
        CalibrationResult result;
        bool saved = false;
        std::string not_saved_because; // empty when saved
    };
    // Labels the last completed walk's looks again with the player's corrections (the other looks
    // keep their labels, joined into groups again), cuts and verifies the stat templates again and saves the
    // profile when every named group passes, or when `save_unverified` (then with the verified templates
    // only). Not while the run goes. Throws CorrectionRefused.
    [[nodiscard]] Relabelled relabel(const std::vector<Correction>& corrections, bool save_unverified);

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
    std::vector<CropGroup> looks_;        // of the last completed walk
    std::vector<GroupLabel> look_labels_; // one per look, as last labelled
    std::mutex relabel_mutex_;            // one correction at a time
};

// Why a correction cannot be made: `bad_request` for a look or stat the result does not have,
// otherwise there is nothing to correct (no completed walk, or the run still goes).
class CorrectionRefused : public std::runtime_error {
public:
    CorrectionRefused(bool bad_request, const std::string& why)
        : std::runtime_error(why), bad_request_(bad_request) {}
    [[nodiscard]] bool bad_request() const { return bad_request_; }

private:
    bool bad_request_;
};

} // namespace gemsight::calibration
