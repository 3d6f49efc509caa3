// Profiles of the concrete recognizers: template files, labels, thresholds, colours and brightness.
#pragma once

#include "config/paths.hpp"
#include "game_data/static_game_data.hpp"
#include "recognition/tasks/recognizers.hpp"

#include <filesystem>

namespace gemsight::recognition::tasks {

// Template directories, relative to the resource directory.
inline constexpr const char* SCREENSHOT_TEMPLATE_DIR = "templates/screenshot";
inline constexpr const char* GENERATED_TEMPLATE_DIR = "templates/generated";

// How far a reading's best label must score above every other label it is weighed against.
inline constexpr double STAT_NAME_MARGIN = 0.05;
inline constexpr double BUTTON_STATE_MARGIN = 0.1;

// No builder touches a file; the resource directory only names where the templates lie.
[[nodiscard]] RecognitionProfile<std::string>
build_attribute_profile(const game_data::StaticGameData& static_game_data,
                        const std::filesystem::path& resource_dir = config::get_resource_dir());
[[nodiscard]] RecognitionProfile<core::AbandonStatusLabel>
build_abandon_status_profile(const std::filesystem::path& resource_dir = config::get_resource_dir());
[[nodiscard]] RecognitionProfile<core::LockStatusLabel>
build_lock_status_profile(const std::filesystem::path& resource_dir = config::get_resource_dir());
[[nodiscard]] RecognitionProfile<core::UISceneLabel>
build_ui_scene_profile(const std::filesystem::path& resource_dir = config::get_resource_dir());
[[nodiscard]] RecognitionProfile<core::DeliverySceneLabel>
build_delivery_scene_profile(const std::filesystem::path& resource_dir = config::get_resource_dir());
[[nodiscard]] RecognitionProfile<core::DeliveryJobRewardLabel>
build_delivery_job_reward_profile(const std::filesystem::path& resource_dir = config::get_resource_dir());
[[nodiscard]] HueRecognitionProfile<core::RarityLabel> build_rarity_profile();
[[nodiscard]] AttributeLevelRecognizerProfile build_attribute_level_recognizer_profile();

} // namespace gemsight::recognition::tasks
