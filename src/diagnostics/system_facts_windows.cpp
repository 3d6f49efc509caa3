// The operating system's facts from RtlGetVersion (GetVersionEx reports what the manifest allows).
#include "diagnostics/system_facts.hpp"

#include <windows.h>

#include <string>

namespace gemsight::diagnostics {

nlohmann::ordered_json operating_system_facts() {
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    nlohmann::ordered_json facts{{"name", "Windows"}};
    if (const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll")) {
        const auto rtl_get_version = reinterpret_cast<RtlGetVersionFunction>(
            reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof(info);
        if (rtl_get_version != nullptr && rtl_get_version(&info) == 0) {
            facts["release"] =
                std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion);
            facts["version"] = std::to_string(info.dwBuildNumber);
        }
        // Wine answers to its own export; a bug report under Wine should say so.
        using WineVersionFunction = const char*(CDECL*)();
        if (const auto wine_version = reinterpret_cast<WineVersionFunction>(
                reinterpret_cast<void*>(::GetProcAddress(ntdll, "wine_get_version")))) {
            facts["wine"] = wine_version();
        }
    }
    SYSTEM_INFO system{};
    ::GetNativeSystemInfo(&system);
    facts["machine"] = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? "x86_64" : "other";
    return facts;
}

std::optional<std::string> window_manager_name() {
    return std::nullopt;
}

} // namespace gemsight::diagnostics
