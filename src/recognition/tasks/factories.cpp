// The recognizer factories; function-local caches under a lock give the once-only guard.
#include "recognition/tasks/factories.hpp"

#include "config/paths.hpp"
#include "recognition/tasks/profiles.hpp"

#include <map>
#include <mutex>

namespace gemsight::recognition::tasks {

namespace {

// One recognizer per key, built under the lock on first request; a throwing build caches nothing.
template <typename Recognizer, typename Key> class RecognizerCache {
public:
    template <typename Build> std::shared_ptr<const Recognizer> get(const Key& key, Build&& build) {
        std::lock_guard lock(mutex_);
        auto found = instances_.find(key);
        if (found != instances_.end()) {
            return found->second;
        }
        std::shared_ptr<const Recognizer> recognizer = build();
        instances_.emplace(key, recognizer);
        return recognizer;
    }

private:
    std::mutex mutex_;
    std::map<Key, std::shared_ptr<const Recognizer>> instances_;
};

template <typename LabelT>
std::shared_ptr<const TemplateRecognizer<LabelT>>
prepare_cached(const char* name, RecognitionProfile<LabelT> (*build_profile)(const std::filesystem::path&),
               const TemplateOverride& templates) {
    static RecognizerCache<TemplateRecognizer<LabelT>, std::pair<std::string, TemplateOverride>> cache;
    return cache.get({name, templates}, [&] {
        return prepare_recognizer(
            name, apply_template_override(build_profile(config::get_resource_dir()), templates));
    });
}

} // namespace

std::shared_ptr<const AttributeRecognizer>
prepare_attribute_recognizer(const std::shared_ptr<const game_data::StaticGameData>& static_game_data,
                             const TemplateOverride& templates) {
    // Keyed by the data object; the cache keeps that object alive so its address cannot be reused.
    using Key = std::pair<std::shared_ptr<const game_data::StaticGameData>, TemplateOverride>;
    static RecognizerCache<AttributeRecognizer, Key> cache;
    return cache.get(Key{static_game_data, templates}, [&] {
        return prepare_recognizer(
            "AttributeRecognizer",
            apply_template_override(build_attribute_profile(*static_game_data), templates));
    });
}

std::shared_ptr<const AbandonStatusRecognizer>
prepare_abandon_status_recognizer(const TemplateOverride& templates) {
    return prepare_cached("AbandonStatusRecognizer", &build_abandon_status_profile, templates);
}

std::shared_ptr<const LockStatusRecognizer>
prepare_lock_status_recognizer(const TemplateOverride& templates) {
    return prepare_cached("LockStatusRecognizer", &build_lock_status_profile, templates);
}

std::shared_ptr<const UISceneRecognizer> prepare_ui_scene_recognizer(const TemplateOverride& templates) {
    return prepare_cached("UISceneRecognizer", &build_ui_scene_profile, templates);
}

std::shared_ptr<const DeliverySceneRecognizer>
prepare_delivery_scene_recognizer(const TemplateOverride& templates) {
    return prepare_cached("DeliverySceneRecognizer", &build_delivery_scene_profile, templates);
}

std::shared_ptr<const DeliveryJobRewardRecognizer>
prepare_delivery_job_reward_recognizer(const TemplateOverride& templates) {
    return prepare_cached("DeliveryJobRewardRecognizer", &build_delivery_job_reward_profile, templates);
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
