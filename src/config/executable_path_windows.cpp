// Where the running program's file is, on Windows: the module file name of the process's executable.
#include "config/paths.hpp"

#include <windows.h>

#include <string>

namespace gemsight::config {

std::filesystem::path executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::filesystem::current_path() / "gemsight.exe";
        }
        // A full buffer means the name may have been cut: try again with a larger one.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace gemsight::config
