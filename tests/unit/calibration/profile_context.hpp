// Test support: a temporary root with a profile store, and the shipped recognizers with a profile's
// templates in place of the ones it holds.
#pragma once

#include "core/utf8_path.hpp"
#include "imaging/image_utils.hpp"
#include "profiles/template_profile_store.hpp"
#include "recognition/tasks/factories.hpp"
#include "recognition/tasks/profiles.hpp"
#include "scanner/scanner_context.hpp"

#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace gemsight::testing {

inline std::filesystem::path fresh_temp_dir(const std::string& prefix) {
    std::random_device random;
    const auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
    std::filesystem::create_directories(dir);
    return dir;
}

class TemporaryProfileRoot {
public:
    TemporaryProfileRoot()
        : dir_(fresh_temp_dir("gemsight-profile-root-")),
          store_(std::make_shared<profiles::TemplateProfileStore>(dir_)) {}
    ~TemporaryProfileRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    TemporaryProfileRoot(const TemporaryProfileRoot&) = delete;
    TemporaryProfileRoot& operator=(const TemporaryProfileRoot&) = delete;
    [[nodiscard]] const std::shared_ptr<profiles::TemplateProfileStore>& store() const { return store_; }
    [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::shared_ptr<profiles::TemplateProfileStore> store_;
};

// `shipped` with every template the profile holds in place of the shipped one of that name.
inline scanner::ScannerContext context_with_profile(const scanner::ScannerContext& shipped,
                                                    const profiles::TemplateProfile& profile) {
    namespace tasks = recognition::tasks;
    const auto resource_dir = fresh_temp_dir("gemsight-profile-context-");
    const auto generated = resource_dir / tasks::GENERATED_TEMPLATE_DIR;
    const auto screenshot = resource_dir / tasks::SCREENSHOT_TEMPLATE_DIR;
    const auto write = [](const std::filesystem::path& path, const cv::Mat& image) {
        imaging::save_image(image, path);
    };
    for (const auto& [stat_id, images] : shipped.attr_recognizer->templates()) {
        write(generated / core::utf8_path(stat_id + ".png"), images.front());
    }
    for (const auto& [label, images] : shipped.lock_status_recognizer->templates()) {
        write(screenshot /
                  core::utf8_path(label == core::LockStatusLabel::LOCKED ? "已锁定.png" : "未锁定.png"),
              images.front());
    }
    for (const auto& [label, images] : shipped.abandon_status_recognizer->templates()) {
        write(screenshot /
                  core::utf8_path(label == core::AbandonStatusLabel::ABANDONED ? "已弃用.png" : "未弃用.png"),
              images.front());
    }
    for (const auto& [label, images] : shipped.ui_scene_recognizer->templates()) {
        write(screenshot / core::utf8_path("武器基质.png"), images.front());
    }
    for (const profiles::ProfileTemplate& templ : profile.templates) {
        const std::string stem = templ.name.substr(0, templ.name.size() - 4);
        const bool stat = shipped.static_game_data->get_stat(stem).has_value();
        write((stat ? generated : screenshot) / core::utf8_path(templ.name), templ.image);
    }
    scanner::ScannerContext ctx = shipped;
    ctx.attr_recognizer = tasks::prepare_recognizer(
        "AttributeRecognizer", tasks::build_attribute_profile(*shipped.static_game_data, resource_dir));
    ctx.lock_status_recognizer =
        tasks::prepare_recognizer("LockStatusRecognizer", tasks::build_lock_status_profile(resource_dir));
    ctx.abandon_status_recognizer = tasks::prepare_recognizer(
        "AbandonStatusRecognizer", tasks::build_abandon_status_profile(resource_dir));
    ctx.ui_scene_recognizer =
        tasks::prepare_recognizer("UISceneRecognizer", tasks::build_ui_scene_profile(resource_dir));
    std::error_code ignored;
    std::filesystem::remove_all(resource_dir, ignored);
    return ctx;
}

} // namespace gemsight::testing
