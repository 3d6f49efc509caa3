// The atomic write's temporary file on POSIX systems: open, write, fsync, rename(2).
#include "settings/temporary_file.hpp"

#include "core/utf8_path.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace gemsight::settings {

namespace {

[[noreturn]] void throw_errno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

struct TemporaryFile::Handle {
    int fd = -1;
};

TemporaryFile::TemporaryFile(std::filesystem::path path)
    : path_(std::move(path)), handle_(std::make_unique<Handle>()) {
    handle_->fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle_->fd < 0) {
        throw_errno("cannot create " + core::utf8_text(path_));
    }
}

TemporaryFile::~TemporaryFile() {
    if (handle_->fd >= 0) {
        ::close(handle_->fd);
    }
    if (!committed_) {
        ::unlink(path_.c_str());
    }
}

void TemporaryFile::write_all(std::string_view content) {
    while (!content.empty()) {
        const auto written = ::write(handle_->fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw_errno("cannot write " + core::utf8_text(path_));
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
}

void TemporaryFile::sync() {
    if (::fsync(handle_->fd) != 0) {
        throw_errno("cannot flush " + core::utf8_text(path_));
    }
}

void TemporaryFile::close_checked() {
    const int fd = handle_->fd;
    handle_->fd = -1;
    if (::close(fd) != 0) {
        throw_errno("cannot close " + core::utf8_text(path_));
    }
}

void TemporaryFile::rename_to(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) {
        throw_errno("cannot replace " + core::utf8_text(target));
    }
    committed_ = true;
}

// The rename itself is only durable once the directory entry is on disk; failing that is not fatal.
void sync_directory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string temporary_suffix() {
    return std::to_string(::getpid());
}

} // namespace gemsight::settings
