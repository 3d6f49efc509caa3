// Refreshes the game's delivery-job list until a job offers the Wuling Dispatch Ticket.
#pragma once

#include "core/event_sink.hpp"
#include "core/interfaces.hpp"
#include "layout/resolution_profile.hpp"
#include "recognition/tasks/recognizers.hpp"
#include "scanner/game_pace.hpp"
#include "services/audio_service.hpp"

#include <memory>
#include <optional>

namespace gemsight::delivery {

class DeliveryClaimerEngine final : public core::AutomationEngine, public core::EventSource {
public:
    DeliveryClaimerEngine(
        std::shared_ptr<core::ImageSource> image_source, std::shared_ptr<core::WindowActions> window_actions,
        std::shared_ptr<const layout::ResolutionProfile> profile,
        std::shared_ptr<const recognition::tasks::DeliverySceneRecognizer> delivery_scene_recognizer,
        std::shared_ptr<const recognition::tasks::DeliveryJobRewardRecognizer> delivery_job_reward_recognizer,
        std::shared_ptr<services::AudioService> audio_service, double time_after_refresh = 3.0,
        double time_after_recognition = 2.5);

    void execute(core::StopEvent& stop_event) override;
    [[nodiscard]] std::string_view task_type() const override { return "delivery_claim"; }

private:
    void run_claiming_loop(core::StopEvent& stop_event);
    // True when it is safe to look and click: right resolution, window in front, job list shown.
    bool check_window_and_scene();
    bool check_scene();
    // The label of the reward slot, read from a capture that stood still for two frames (never a
    // half-drawn list); its match score is kept in last_reward_score_. Absent on a stop.
    std::optional<core::DeliveryJobRewardLabel> scan_for_reward(const core::StopEvent& stop_event);
    // After a refresh click: until the reward slot shows another list than `before`, settled, or the
    // learnt limit passed (a new list may look like the old one). False on a stop.
    bool wait_for_refreshed_list(const core::StopEvent& stop_event, const cv::Mat& before);
    // Captures the reward slot until it stands still; empty on a stop or when it never did.
    cv::Mat still_reward_slot(const core::StopEvent& stop_event, const cv::Mat& must_differ_from);

    std::shared_ptr<core::ImageSource> image_source_;
    std::shared_ptr<core::WindowActions> window_actions_;
    std::shared_ptr<const layout::ResolutionProfile> profile_;
    std::shared_ptr<const recognition::tasks::DeliverySceneRecognizer> delivery_scene_recognizer_;
    std::shared_ptr<const recognition::tasks::DeliveryJobRewardRecognizer> delivery_job_reward_recognizer_;
    std::shared_ptr<services::AudioService> audio_service_;
    double time_after_refresh_;
    double time_after_recognition_;
    double last_reward_score_ = 0.0;
    scanner::GamePace pace_; // how fast the game answers refresh clicks
};

} // namespace gemsight::delivery
