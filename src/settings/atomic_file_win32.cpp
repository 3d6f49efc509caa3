// Write-to-temporary, flush, MoveFileExW over the target: the old file stays whole until the new one
// is complete, and the replacement is on disk when the call returns.
#include "settings/atomic_file.hpp"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>
#include <system_error>

namespace gemsight::settings {

namespace {

[[noreturn]] void throw_last_error(const std::string& what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {
        handle_ = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            throw_last_error("cannot create " + path_.string());
        }
    }
    ~TemporaryFile() {
        close();
        if (!committed_) {
            DeleteFileW(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write_all(std::string_view content) const {
        while (!content.empty()) {
            const auto chunk = static_cast<DWORD>(
                std::min<std::size_t>(content.size(), std::numeric_limits<DWORD>::max() / 2));
            DWORD written = 0;
            if (WriteFile(handle_, content.data(), chunk, &written, nullptr) == 0) {
                throw_last_error("cannot write " + path_.string());
            }
            content.remove_prefix(written);
        }
    }
    void sync() const {
        if (FlushFileBuffers(handle_) == 0) {
            throw_last_error("cannot flush " + path_.string());
        }
    }
    void close_checked() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        if (CloseHandle(handle) == 0) {
            throw_last_error("cannot close " + path_.string());
        }
    }
    // Replaces the target in one step; WRITE_THROUGH returns only once the move is on disk.
    void move_to(const std::filesystem::path& target) {
        if (MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
            0) {
            throw_last_error("cannot replace " + target.string());
        }
        committed_ = true;
    }

private:
    void close() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
    }

    std::filesystem::path path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool committed_ = false;
};

} // namespace

void atomic_write_file(const std::filesystem::path& target, std::string_view content,
                       const AtomicWriteHook& hook) {
    auto temporary_path = target;
    temporary_path += ".tmp-" + std::to_string(GetCurrentProcessId());
    TemporaryFile temporary(temporary_path);
    const auto half = content.size() / 2;
    temporary.write_all(content.substr(0, half));
    if (hook) {
        hook("partial");
    }
    temporary.write_all(content.substr(half));
    temporary.sync();
    temporary.close_checked();
    if (hook) {
        hook("before_rename");
    }
    temporary.move_to(target);
}

} // namespace gemsight::settings
