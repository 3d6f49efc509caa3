// Fuzz target: `.env` text through the reader and the conversion of every value to its setting.
#include "config/dotenv.hpp"
#include "config/server_config.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gemsight::config;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const EnvEntries entries = parse_dotenv(text);
    for (const auto& [name, value] : entries) {
        if (name.empty()) {
            std::abort(); // a line without a name is not an assignment
        }
    }
    // The same entries once as the `.env` file and once as the environment, which takes another path.
    for (const bool as_environment : {false, true}) {
        try {
            const ServerConfig config =
                as_environment ? server_config_from({}, entries) : server_config_from(entries, {});
            (void)config.describe();
            (void)config.webview_url();
        } catch (const ConfigValueError& e) {
            (void)e.variable();
        }
    }
    return 0;
}
