// The atomic write's temporary file on Windows: CreateFileW, WriteFile, FlushFileBuffers, then
// MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, which returns only once the
// move is on the disk.
#include "settings/temporary_file.hpp"

#include "core/utf8_path.hpp"

#include <windows.h>

#include <algorithm>
#include <system_error>

namespace gemsight::settings {

namespace {

[[noreturn]] void throw_last_error(const std::string& what) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

} // namespace

struct TemporaryFile::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
};

TemporaryFile::TemporaryFile(std::filesystem::path path)
    : path_(std::move(path)), handle_(std::make_unique<Handle>()) {
    handle_->file = ::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_->file == INVALID_HANDLE_VALUE) {
        throw_last_error("cannot create " + core::utf8_text(path_));
    }
}

TemporaryFile::~TemporaryFile() {
    if (handle_->file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle_->file);
    }
    if (!committed_) {
        ::DeleteFileW(path_.c_str());
    }
}

void TemporaryFile::write_all(std::string_view content) {
    while (!content.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1U << 30));
        DWORD written = 0;
        if (::WriteFile(handle_->file, content.data(), chunk, &written, nullptr) == 0) {
            throw_last_error("cannot write " + core::utf8_text(path_));
        }
        content.remove_prefix(written);
    }
}

void TemporaryFile::sync() {
    if (::FlushFileBuffers(handle_->file) == 0) {
        throw_last_error("cannot flush " + core::utf8_text(path_));
    }
}

void TemporaryFile::close_checked() {
    const HANDLE file = handle_->file;
    handle_->file = INVALID_HANDLE_VALUE;
    if (::CloseHandle(file) == 0) {
        throw_last_error("cannot close " + core::utf8_text(path_));
    }
}

// A reader that has the target open without FILE_SHARE_DELETE (an editor, a virus scanner) makes
// the replace fail with a sharing or access error for as long as it holds the file. Such holds are
// short, so the move is retried for up to about a second before the save is reported as failed.
void TemporaryFile::rename_to(const std::filesystem::path& target) {
    constexpr int kAttempts = 20;
    constexpr DWORD kPauseMs = 50;
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(path_.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
            break;
        }
        const DWORD error = ::GetLastError();
        const bool held_by_reader =
            error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        if (!held_by_reader || attempt == kAttempts) {
            ::SetLastError(error);
            throw_last_error("cannot replace " + core::utf8_text(target));
        }
        ::Sleep(kPauseMs);
    }
    committed_ = true;
}

// MOVEFILE_WRITE_THROUGH already waited for the move to reach the disk.
void sync_directory(const std::filesystem::path&) {}

std::string temporary_suffix() {
    return std::to_string(::GetCurrentProcessId());
}

} // namespace gemsight::settings
