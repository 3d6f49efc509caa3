// The temporary file an atomic write fills and then renames over its target, per operating system
// (temporary_file_posix.cpp, temporary_file_windows.cpp). Every failure throws std::system_error.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace gemsight::settings {

class TemporaryFile {
public:
    // Creates (or truncates) the file for writing.
    explicit TemporaryFile(std::filesystem::path path);
    // Removes the file unless it was renamed over its target.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write_all(std::string_view content);
    // Flushes the content to the disk.
    void sync();
    void close_checked();
    // Replaces target with this file in one step; on success the file is no longer removed.
    void rename_to(const std::filesystem::path& target);

private:
    struct Handle;
    std::filesystem::path path_;
    std::unique_ptr<Handle> handle_;
    bool committed_ = false;
};

// Makes a completed rename durable where the directory entry needs its own flush; best effort.
void sync_directory(const std::filesystem::path& directory);

// A name part that differs between processes writing beside the same target.
[[nodiscard]] std::string temporary_suffix();

} // namespace gemsight::settings
