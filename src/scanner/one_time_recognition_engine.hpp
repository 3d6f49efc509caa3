// Recognises and judges the essence that is selected right now, without clicking anything, and
// publishes it as an essence event: its reading, its verdict and the buttons a scan would click.
#pragma once

#include "core/event_sink.hpp"
#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "scanner/scanner_context.hpp"
#include "settings/user_setting_manager.hpp"

#include <memory>

namespace gemsight::scanner {

class OneTimeRecognitionEngine final : public core::AutomationEngine, public core::EventSource {
public:
    OneTimeRecognitionEngine(ScannerContext ctx, std::shared_ptr<core::ImageSource> image_source,
                             std::shared_ptr<core::WindowActions> window_actions,
                             std::shared_ptr<settings::UserSettingManager> user_setting_manager,
                             std::shared_ptr<const layout::ResolutionProfile> profile);

    void execute(core::StopEvent& stop_event) override;
    [[nodiscard]] std::string_view task_type() const override { return "recognize_once"; }

private:
    void recognize_and_publish(const settings::UserSetting& user_setting);

    ScannerContext ctx_;
    std::shared_ptr<core::ImageSource> image_source_;
    std::shared_ptr<core::WindowActions> window_actions_;
    std::shared_ptr<settings::UserSettingManager> user_setting_manager_;
    std::shared_ptr<const layout::ResolutionProfile> profile_;
};

} // namespace gemsight::scanner
