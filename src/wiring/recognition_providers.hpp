// Per-process providers of the static game data and the shared recognizers, and the scanner context.
#pragma once

#include "game_data/static_game_data.hpp"
#include "recognition/tasks/recognizers.hpp"
#include "scanner/scanner_context.hpp"

#include <filesystem>
#include <memory>

namespace gemsight::wiring {

// root/resources/data/v2.
[[nodiscard]] std::filesystem::path static_game_data_dir();

// Each builds its object on the first call, exactly once even when threads race, and hands out that
// same object afterwards. A failed construction is not cached: the next call tries again.
[[nodiscard]] std::shared_ptr<const game_data::StaticGameData> get_static_game_data();
[[nodiscard]] std::shared_ptr<const recognition::tasks::AttributeRecognizer> get_attribute_recognizer_dep();
[[nodiscard]] std::shared_ptr<const recognition::tasks::AttributeLevelRecognizer>
get_attribute_level_recognizer_dep();
[[nodiscard]] std::shared_ptr<const recognition::tasks::AbandonStatusRecognizer>
get_abandon_status_recognizer_dep();
[[nodiscard]] std::shared_ptr<const recognition::tasks::LockStatusRecognizer>
get_lock_status_recognizer_dep();
[[nodiscard]] std::shared_ptr<const recognition::tasks::UISceneRecognizer> get_ui_scene_recognizer_dep();
[[nodiscard]] std::shared_ptr<const recognition::tasks::DeliverySceneRecognizer>
get_delivery_scene_recognizer_dep();
[[nodiscard]] std::shared_ptr<const recognition::tasks::DeliveryJobRewardRecognizer>
get_delivery_job_reward_recognizer_dep();
[[nodiscard]] std::shared_ptr<const recognition::tasks::RarityRecognizer> get_rarity_recognizer_dep();

// A fresh context over the shared recognizers and static data.
[[nodiscard]] scanner::ScannerContext get_scanner_context_dep();

} // namespace gemsight::wiring
