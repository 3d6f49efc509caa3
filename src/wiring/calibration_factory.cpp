// Calibration engine construction shared by the task endpoints, gemsight-tool and the tests.
#include "wiring/calibration_factory.hpp"

#include "recognition/ocr/text_reader_factory.hpp"
#include "window/scaling_wrappers.hpp"

namespace gemsight::wiring {

std::shared_ptr<const recognition::ocr::StatNameLabeller>
stat_name_labeller(const game_data::StaticGameData& static_game_data) {
    std::shared_ptr<recognition::ocr::TextReader> reader = recognition::ocr::prepare_text_reader();
    if (!reader) {
        return nullptr;
    }
    return std::make_shared<const recognition::ocr::StatNameLabeller>(
        recognition::ocr::StatNameLabeller::stat_names(static_game_data), std::move(reader));
}

std::shared_ptr<calibration::CalibrationEngine>
build_calibration_engine(scanner::ScannerContext ctx,
                         std::shared_ptr<window::WindowManager> game_window_manager,
                         std::shared_ptr<settings::UserSettingManager> user_setting_manager,
                         std::shared_ptr<const layout::ResolutionProfile> profile,
                         std::shared_ptr<const recognition::ocr::StatNameLabeller> labeller,
                         calibration::CalibrationOptions options, calibration::ProfileSaver saver,
                         window::WindowActionsAdapter::Sleeper sleeper) {
    // One adapter is both image source and window actions; the scaling pair fixes the scale now.
    auto adapter =
        std::make_shared<window::WindowActionsAdapter>(std::move(game_window_manager), std::move(sleeper));
    auto wrappers = window::create_scaling_wrappers(adapter, adapter);
    return std::make_shared<calibration::CalibrationEngine>(
        std::move(ctx), wrappers.image_source, wrappers.window_actions, std::move(user_setting_manager),
        std::move(profile), std::move(labeller), options, std::move(saver));
}

} // namespace gemsight::wiring
