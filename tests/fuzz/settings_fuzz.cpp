// Fuzz target: settings JSON through validation, the round trip through config.json's text,
// update_from_dict, and loading the same bytes as config.json from disk.
#include "settings/user_setting.hpp"
#include "settings/user_setting_manager.hpp"
#include "settings/validation_error.hpp"

#include "core/errors.hpp"
#include "logging/log_core.hpp"

#include "fuzz_scratch_dir.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using gemsight::settings::UserSetting;
using gemsight::settings::UserSettingManager;

// A record that validated must survive being written and read back unchanged.
void check_round_trip(const UserSetting& setting) {
    const auto reread = UserSetting::from_json(nlohmann::ordered_json::parse(setting.to_file_text()));
    if (!(reread == setting)) {
        std::abort();
    }
    (void)setting.describe();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    // The manager logs every load and save; a line per input would only slow the run down.
    static const bool quiet = gemsight::logging::remove_default_sink();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const fs::path config_file = gemsight::fuzz::scratch_dir() / "config.json";

    const auto document = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!document.is_discarded()) {
        try {
            check_round_trip(UserSetting::from_json(document));
        } catch (const gemsight::settings::SettingsValidationError&) {
        }

        UserSettingManager manager(config_file);
        const UserSetting before = manager.get_user_setting();
        try {
            manager.update_from_dict(document);
            check_round_trip(manager.get_user_setting());
        } catch (const gemsight::settings::SettingsValidationError&) {
            if (!(manager.get_user_setting() == before)) {
                std::abort(); // a refused update must change nothing
            }
        } catch (const gemsight::core::ConfigVersionMismatchError&) {
            if (!(manager.get_user_setting() == before)) {
                std::abort();
            }
        }
    }

    // The same bytes as the file on disk: a bad file is moved aside and defaults take its place.
    std::error_code error;
    fs::remove(config_file, error);
    gemsight::fuzz::write_scratch_file(config_file, text);
    UserSettingManager loader(config_file);
    loader.load_user_setting();
    check_round_trip(loader.get_user_setting());
    if (!fs::is_regular_file(config_file)) {
        std::abort(); // loading always leaves a settings file behind
    }
    return 0;
}
