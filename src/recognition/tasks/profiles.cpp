// The concrete recognizer profiles.
#include "recognition/tasks/profiles.hpp"

#include "core/utf8_path.hpp"

namespace gemsight::recognition::tasks {

using core::AbandonStatusLabel;
using core::DeliveryJobRewardLabel;
using core::DeliverySceneLabel;
using core::LockStatusLabel;
using core::RarityLabel;
using core::UISceneLabel;
namespace fs = std::filesystem;

using core::utf8_path;

namespace {
// Template names are UTF-8 (Chinese).
fs::path screenshot_template(const fs::path& resource_dir, const char* file_name) {
    return resource_dir / SCREENSHOT_TEMPLATE_DIR / utf8_path(file_name);
}
// A button's state is acted on (clicked, or verified after a click): a reading below the confident
// threshold, or not clearly one state rather than the other, is no reading. An icon the templates
// were not cut from can look half like either state.
template <typename LabelT> void make_button_profile(RecognitionProfile<LabelT>& profile) {
    profile.low_threshold = profile.high_threshold;
    profile.min_label_margin = BUTTON_STATE_MARGIN;
}
} // namespace

RecognitionProfile<std::string> build_attribute_profile(const game_data::StaticGameData& static_game_data,
                                                        const fs::path& resource_dir) {
    RecognitionProfile<std::string> profile;
    for (const auto& stat : static_game_data.list_stats()) {
        profile.templates.push_back(
            {resource_dir / GENERATED_TEMPLATE_DIR / utf8_path(stat.stat_id + ".png"), stat.stat_id});
    }
    // Several names begin with another's whole name (sec_attack, sec_attack_plus): a row reads as a
    // name only when the match accounts for all of its text, and clearly better than any other name.
    profile.whole_text = InkExtentRule{};
    profile.min_label_margin = STAT_NAME_MARGIN;
    return profile;
}

RecognitionProfile<AbandonStatusLabel> build_abandon_status_profile(const fs::path& resource_dir) {
    RecognitionProfile<AbandonStatusLabel> profile;
    profile.templates = {
        {screenshot_template(resource_dir, "已弃用.png"), AbandonStatusLabel::ABANDONED},
        {screenshot_template(resource_dir, "未弃用.png"), AbandonStatusLabel::NOT_ABANDONED}};
    make_button_profile(profile);
    return profile;
}

RecognitionProfile<LockStatusLabel> build_lock_status_profile(const fs::path& resource_dir) {
    RecognitionProfile<LockStatusLabel> profile;
    profile.templates = {{screenshot_template(resource_dir, "已锁定.png"), LockStatusLabel::LOCKED},
                         {screenshot_template(resource_dir, "未锁定.png"), LockStatusLabel::NOT_LOCKED}};
    make_button_profile(profile);
    return profile;
}

RecognitionProfile<UISceneLabel> build_ui_scene_profile(const fs::path& resource_dir) {
    RecognitionProfile<UISceneLabel> profile;
    profile.templates = {{screenshot_template(resource_dir, "武器基质.png"), UISceneLabel::ESSENCE_UI}};
    profile.high_threshold = 0.8;
    profile.low_threshold = 0.8;
    return profile;
}

RecognitionProfile<DeliverySceneLabel> build_delivery_scene_profile(const fs::path& resource_dir) {
    RecognitionProfile<DeliverySceneLabel> profile;
    profile.templates = {{screenshot_template(resource_dir, "运送委托列表_已激活.png"),
                          DeliverySceneLabel::LIST_OF_DELIVERY_JOBS}};
    profile.high_threshold = 0.8;
    profile.low_threshold = 0.8;
    return profile;
}

RecognitionProfile<DeliveryJobRewardLabel> build_delivery_job_reward_profile(const fs::path& resource_dir) {
    RecognitionProfile<DeliveryJobRewardLabel> profile;
    profile.templates = {{screenshot_template(resource_dir, "抢单报酬_武陵调度券.png"),
                          DeliveryJobRewardLabel::WULING_DISPATCH_TICKET}};
    profile.high_threshold = 0.8;
    profile.low_threshold = 0.8;
    return profile;
}

HueRecognitionProfile<RarityLabel> build_rarity_profile() {
    return {.descriptors = {{RarityLabel::FIVE, {3, 186, 255}}, {RarityLabel::FOUR, {250, 82, 148}}},
            .hue_threshold_deg = 15.0,
            .min_saturation = 50};
}

AttributeLevelRecognizerProfile build_attribute_level_recognizer_profile() {
    return {.brightness_profile = {.threshold = 200, .sample_radius = 2}};
}

} // namespace gemsight::recognition::tasks
