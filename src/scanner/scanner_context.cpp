// Assembling a scanner context from the shared recognizers.
#include "scanner/scanner_context.hpp"

#include "recognition/tasks/factories.hpp"

namespace gemsight::scanner {

ScannerContext build_scanner_context(std::shared_ptr<const game_data::StaticGameData> static_game_data) {
    namespace tasks = recognition::tasks;
    return {.attr_recognizer = tasks::prepare_attribute_recognizer(static_game_data),
            .attr_level_recognizer = tasks::prepare_attribute_level_recognizer(),
            .abandon_status_recognizer = tasks::prepare_abandon_status_recognizer(),
            .lock_status_recognizer = tasks::prepare_lock_status_recognizer(),
            .rarity_recognizer = tasks::prepare_rarity_recognizer(),
            .ui_scene_recognizer = tasks::prepare_ui_scene_recognizer(),
            .static_game_data = std::move(static_game_data)};
}

} // namespace gemsight::scanner
