// Once-per-process construction of the concrete recognizers; templates are loaded before hand-out.
#pragma once

#include "game_data/static_game_data.hpp"
#include "recognition/tasks/recognizers.hpp"
#include "recognition/tasks/template_override.hpp"

#include <memory>
#include <string>

namespace gemsight::recognition::tasks {

// Builds a template recognizer and loads its templates.
template <typename LabelT>
[[nodiscard]] std::shared_ptr<const TemplateRecognizer<LabelT>>
prepare_recognizer(std::string name, RecognitionProfile<LabelT> profile) {
    auto recognizer = std::make_shared<TemplateRecognizer<LabelT>>(std::move(name), std::move(profile));
    recognizer->load_templates();
    return recognizer;
}

// Each factory builds its recognizer on the first call (safely, when threads race) and returns that
// same instance afterwards. A construction that throws caches nothing, so the next call tries again.
// The template recognizers are kept per template override: with a profile's templates (`templates`
// not empty) each is built once per profile folder and revision, over the shipped templates otherwise.

// One instance per static-data object (and override).
[[nodiscard]] std::shared_ptr<const AttributeRecognizer>
prepare_attribute_recognizer(const std::shared_ptr<const game_data::StaticGameData>& static_game_data,
                             const TemplateOverride& templates = {});
[[nodiscard]] std::shared_ptr<const AbandonStatusRecognizer>
prepare_abandon_status_recognizer(const TemplateOverride& templates = {});
[[nodiscard]] std::shared_ptr<const LockStatusRecognizer>
prepare_lock_status_recognizer(const TemplateOverride& templates = {});
[[nodiscard]] std::shared_ptr<const UISceneRecognizer>
prepare_ui_scene_recognizer(const TemplateOverride& templates = {});
[[nodiscard]] std::shared_ptr<const DeliverySceneRecognizer>
prepare_delivery_scene_recognizer(const TemplateOverride& templates = {});
[[nodiscard]] std::shared_ptr<const DeliveryJobRewardRecognizer>
prepare_delivery_job_reward_recognizer(const TemplateOverride& templates = {});
[[nodiscard]] std::shared_ptr<const AttributeLevelRecognizer> prepare_attribute_level_recognizer();
[[nodiscard]] std::shared_ptr<const RarityRecognizer> prepare_rarity_recognizer();

} // namespace gemsight::recognition::tasks
