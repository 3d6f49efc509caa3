// The folder opener on Windows: the shell's default "open" action on the directory (Explorer).
#include "api/system_routes.hpp"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>
#include <system_error>
#include <thread>

namespace gemsight::api {

namespace {

// ShellExecuteW answers a value above 32 on success, an error code (or a legacy SE_ERR_ value) otherwise.
constexpr std::intptr_t shell_execute_success_above = 32;

} // namespace

void open_folder_in_file_manager(const std::filesystem::path& directory) {
    // The shell wants a single-threaded COM apartment on the calling thread; the server's threads must
    // not be changed for it, so the call runs on a short thread of its own. ShellExecuteW returns
    // once Explorer has been asked to show the folder, not when its window closes.
    std::exception_ptr failure;
    std::thread([&] {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        const auto result = reinterpret_cast<std::intptr_t>(
            ShellExecuteW(nullptr, L"open", directory.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        const DWORD error = GetLastError();
        if (SUCCEEDED(com)) {
            CoUninitialize();
        }
        if (result <= shell_execute_success_above) {
            failure = std::make_exception_ptr(std::system_error(
                static_cast<int>(error != 0 ? error : static_cast<DWORD>(result)), std::system_category(),
                "cannot open " + directory.string() + " in Explorer"));
        }
    }).join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace gemsight::api
