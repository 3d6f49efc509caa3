// Build and session facts shared by every system; the operating system's own are in system_facts_*.cpp.
#include "diagnostics/system_facts.hpp"

#include <opencv2/core/version.hpp>

#include <array>
#include <cstdlib>

namespace gemsight::diagnostics {

nlohmann::ordered_json build_facts(const std::optional<std::string>& version) {
    nlohmann::ordered_json facts;
    facts["version"] = version ? nlohmann::ordered_json(*version) : nlohmann::ordered_json(nullptr);
#ifdef GEMSIGHT_BUILD_TYPE
    facts["build_type"] = GEMSIGHT_BUILD_TYPE;
#endif
#ifdef NDEBUG
    facts["assertions"] = false;
#else
    facts["assertions"] = true;
#endif
#if defined(__clang__)
    facts["compiler"] = "clang " __clang_version__;
#elif defined(__GNUC__)
    facts["compiler"] = "gcc " __VERSION__;
#elif defined(_MSC_VER)
    facts["compiler"] = "msvc " + std::to_string(_MSC_VER);
#endif
#if defined(_WIN32)
    facts["target"] = "windows";
#elif defined(__linux__)
    facts["target"] = "linux";
#else
    facts["target"] = "other";
#endif
    facts["pointer_bits"] = sizeof(void*) * 8;
    facts["opencv"] = CV_VERSION;
    return facts;
}

nlohmann::ordered_json desktop_session_variables() {
    static constexpr std::array<const char*, 6> names = {"XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
                                                         "DESKTOP_SESSION",     "DISPLAY",
                                                         "WAYLAND_DISPLAY",     "GDK_SCALE"};
    nlohmann::ordered_json variables = nlohmann::ordered_json::object();
    for (const char* name : names) {
        if (const char* value = std::getenv(name)) { // NOLINT(concurrency-mt-unsafe): read-only use
            variables[name] = value;
        }
    }
    return variables;
}

} // namespace gemsight::diagnostics
