// The desktop folder opener on Windows: Explorer, through the shell's "open" verb on the folder.
#include "api/system_routes.hpp"

#include "core/utf8_path.hpp"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <system_error>

namespace gemsight::api {

namespace {

// The shell may hand the "open" verb to an extension activated through COM, so the calling thread
// needs COM for the duration of the call. A thread that already has it keeps its own setup.
class ComForThisCall {
public:
    ComForThisCall()
        : initialized_(
              SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComForThisCall() {
        if (initialized_) {
            ::CoUninitialize();
        }
    }
    ComForThisCall(const ComForThisCall&) = delete;
    ComForThisCall& operator=(const ComForThisCall&) = delete;

private:
    bool initialized_;
};

} // namespace

void open_folder_in_file_manager(const std::filesystem::path& directory) {
    if (!std::filesystem::is_directory(directory)) {
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                "cannot open " + core::utf8_text(directory));
    }
    const std::wstring path = directory.wstring();
    const ComForThisCall com;
    // ShellExecuteW reports success as a value above 32 cast to HINSTANCE.
    const auto result = reinterpret_cast<std::intptr_t>(
        ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot open " + core::utf8_text(directory) + " in Explorer");
    }
}

} // namespace gemsight::api
