// The once-per-process data and recognizer providers.
#include "wiring/recognition_providers.hpp"

#include "config/paths.hpp"
#include "recognition/ocr/ocr_stat_name_hinter.hpp"
#include "recognition/tasks/factories.hpp"
#include "wiring/profile_providers.hpp"

namespace gemsight::wiring {

namespace tasks = recognition::tasks;

std::filesystem::path static_game_data_dir() {
    return config::get_root_dir() / "resources" / "data" / "v2";
}

std::shared_ptr<const game_data::StaticGameData> get_static_game_data() {
    // A function-local static is initialised once under the language's own guard; an exception
    // leaves it uninitialised, so a later call retries.
    static const std::shared_ptr<const game_data::StaticGameData> instance =
        std::make_shared<const game_data::StaticGameData>(static_game_data_dir());
    return instance;
}

std::shared_ptr<const tasks::AttributeRecognizer> get_attribute_recognizer_dep() {
    return tasks::prepare_attribute_recognizer(get_static_game_data(), get_template_override_dep());
}

std::shared_ptr<const tasks::AttributeLevelRecognizer> get_attribute_level_recognizer_dep() {
    return tasks::prepare_attribute_level_recognizer();
}

std::shared_ptr<const tasks::AbandonStatusRecognizer> get_abandon_status_recognizer_dep() {
    return tasks::prepare_abandon_status_recognizer(get_template_override_dep());
}

std::shared_ptr<const tasks::LockStatusRecognizer> get_lock_status_recognizer_dep() {
    return tasks::prepare_lock_status_recognizer(get_template_override_dep());
}

std::shared_ptr<const tasks::UISceneRecognizer> get_ui_scene_recognizer_dep() {
    return tasks::prepare_ui_scene_recognizer(get_template_override_dep());
}

std::shared_ptr<const tasks::DeliverySceneRecognizer> get_delivery_scene_recognizer_dep() {
    return tasks::prepare_delivery_scene_recognizer(get_template_override_dep());
}

std::shared_ptr<const tasks::DeliveryJobRewardRecognizer> get_delivery_job_reward_recognizer_dep() {
    return tasks::prepare_delivery_job_reward_recognizer(get_template_override_dep());
}

std::shared_ptr<const tasks::RarityRecognizer> get_rarity_recognizer_dep() {
    return tasks::prepare_rarity_recognizer();
}

scanner::ScannerContext get_scanner_context_dep() {
    // One choice of templates for the whole context, even if the active profile changes meanwhile.
    const tasks::TemplateOverride templates = get_template_override_dep();
    return {.attr_recognizer = tasks::prepare_attribute_recognizer(get_static_game_data(), templates),
            .attr_level_recognizer = get_attribute_level_recognizer_dep(),
            .abandon_status_recognizer = tasks::prepare_abandon_status_recognizer(templates),
            .lock_status_recognizer = tasks::prepare_lock_status_recognizer(templates),
            .rarity_recognizer = get_rarity_recognizer_dep(),
            .ui_scene_recognizer = tasks::prepare_ui_scene_recognizer(templates),
            .static_game_data = get_static_game_data(),
            .stat_name_hinter = recognition::ocr::prepare_stat_name_hinter(get_static_game_data())};
}

} // namespace gemsight::wiring
