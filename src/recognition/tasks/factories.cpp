// The recognizer factories; function-local statics give the once-only guard.
#include "recognition/tasks/factories.hpp"

#include "recognition/tasks/profiles.hpp"

#include <map>
#include <mutex>

namespace gemsight::recognition::tasks {

std::shared_ptr<const AttributeRecognizer>
prepare_attribute_recognizer(const std::shared_ptr<const game_data::StaticGameData>& static_game_data) {
    // Keyed by the data object; the cache keeps that object alive so its address cannot be reused.
    static std::mutex mutex;
    static std::map<const game_data::StaticGameData*,
                    std::pair<std::shared_ptr<const game_data::StaticGameData>,
                              std::shared_ptr<const AttributeRecognizer>>>
        instances;
    std::lock_guard lock(mutex);
    auto found = instances.find(static_game_data.get());
    if (found != instances.end()) {
        return found->second.second;
    }
    auto recognizer = prepare_recognizer("AttributeRecognizer", build_attribute_profile(*static_game_data));
    instances.emplace(static_game_data.get(), std::pair{static_game_data, recognizer});
    return recognizer;
}

std::shared_ptr<const AbandonStatusRecognizer> prepare_abandon_status_recognizer() {
    static const auto instance =
        prepare_recognizer("AbandonStatusRecognizer", build_abandon_status_profile());
    return instance;
}

std::shared_ptr<const LockStatusRecognizer> prepare_lock_status_recognizer() {
    static const auto instance = prepare_recognizer("LockStatusRecognizer", build_lock_status_profile());
    return instance;
}

std::shared_ptr<const UISceneRecognizer> prepare_ui_scene_recognizer() {
    static const auto instance = prepare_recognizer("UISceneRecognizer", build_ui_scene_profile());
    return instance;
}

std::shared_ptr<const DeliverySceneRecognizer> prepare_delivery_scene_recognizer() {
    static const auto instance =
        prepare_recognizer("DeliverySceneRecognizer", build_delivery_scene_profile());
    return instance;
}

std::shared_ptr<const DeliveryJobRewardRecognizer> prepare_delivery_job_reward_recognizer() {
    static const auto instance =
        prepare_recognizer("DeliveryJobRewardRecognizer", build_delivery_job_reward_profile());
    return instance;
}

std::shared_ptr<const AttributeLevelRecognizer> prepare_attribute_level_recognizer() {
    static const auto instance = std::make_shared<const AttributeLevelRecognizer>(
        "AttributeLevelRecognizer", build_attribute_level_recognizer_profile());
    return instance;
}

std::shared_ptr<const RarityRecognizer> prepare_rarity_recognizer() {
    static const auto instance =
        std::make_shared<const RarityRecognizer>("RarityRecognizer", build_rarity_profile());
    return instance;
}

} // namespace gemsight::recognition::tasks
