// A calibration's templates as a profile.
#include "calibration/profile_saving.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <utility>

namespace gemsight::calibration {

std::string default_profile_name() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    return fmt::format("calibration-{:%Y%m%d-%H%M%S}", fmt::gmtime(now));
}

ProfileSaver profile_saver(std::shared_ptr<profiles::TemplateProfileStore> store, std::string name,
                           core::Size client_size) {
    return [store = std::move(store), name = std::move(name),
            client_size](const std::vector<CalibratedTemplate>& templates) {
        profiles::ProfileManifest manifest;
        manifest.name = name;
        manifest.created_at = profiles::current_utc_timestamp();
        manifest.client_width = client_size.width;
        manifest.client_height = client_size.height;
        manifest.screens = {profiles::ProfileScreen::essence};
        std::vector<profiles::ProfileTemplate> images;
        for (const CalibratedTemplate& calibrated : templates) {
            manifest.templates.push_back(
                {.name = calibrated.name, .source = "calibration: " + calibrated.source});
            images.push_back({.name = calibrated.name, .image = calibrated.image});
        }
        store->save(name, manifest, images, profiles::ExistingProfile::replace);
        return name;
    };
}

} // namespace gemsight::calibration
