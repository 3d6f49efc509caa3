// Replaces a file by another in one step: MoveFileExW, which (unlike the C runtime's rename) may
// replace an existing target.
#include "sim/app/replace_file.hpp"

#include <windows.h>

namespace gemsight::sim {

namespace {

// A reader that has the target open for a moment (a test reading the state) makes the replacement
// fail with a sharing error; the reader closes it within milliseconds, so the move is tried again.
constexpr int replace_attempts = 200;
constexpr DWORD retry_pause_ms = 5;

} // namespace

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& error) {
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
            error.clear();
            return;
        }
        const DWORD code = GetLastError();
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == replace_attempts) {
            error.assign(static_cast<int>(code), std::system_category());
            return;
        }
        Sleep(retry_pause_ms);
    }
}

} // namespace gemsight::sim
