// The recognizers and static data that the essence engines work with, bundled once per request.
#pragma once

#include "core/stat_name_hint.hpp"
#include "game_data/static_game_data.hpp"
#include "recognition/tasks/recognizers.hpp"

#include <memory>

namespace gemsight::scanner {

// Every member is a shared, read-only, once-per-process object.
struct ScannerContext {
    std::shared_ptr<const recognition::tasks::AttributeRecognizer> attr_recognizer;
    std::shared_ptr<const recognition::tasks::AttributeLevelRecognizer> attr_level_recognizer;
    std::shared_ptr<const recognition::tasks::AbandonStatusRecognizer> abandon_status_recognizer;
    std::shared_ptr<const recognition::tasks::LockStatusRecognizer> lock_status_recognizer;
    std::shared_ptr<const recognition::tasks::RarityRecognizer> rarity_recognizer;
    std::shared_ptr<const recognition::tasks::UISceneRecognizer> ui_scene_recognizer;
    std::shared_ptr<const game_data::StaticGameData> static_game_data;
    // Says what a stat row that shows a name no template matches looks like (an OCR); null: no hints.
    std::shared_ptr<const core::StatNameHinter> stat_name_hinter;
};

// Assembled from the recognizer factories, which hand out the same instances on every call.
[[nodiscard]] ScannerContext
build_scanner_context(std::shared_ptr<const game_data::StaticGameData> static_game_data);

} // namespace gemsight::scanner
