// Write-to-temporary, fsync, rename: the old file stays whole until the new one is complete.
#include "settings/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace gemsight::settings {

namespace {

[[noreturn]] void throw_errno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            throw_errno("cannot create " + path_.string());
        }
    }
    ~TemporaryFile() {
        close();
        if (!committed_) {
            ::unlink(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write_all(std::string_view content) const {
        while (!content.empty()) {
            const auto written = ::write(fd_, content.data(), content.size());
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw_errno("cannot write " + path_.string());
            }
            content.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    void sync() const {
        if (::fsync(fd_) != 0) {
            throw_errno("cannot flush " + path_.string());
        }
    }
    void close_checked() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            throw_errno("cannot close " + path_.string());
        }
    }
    void rename_to(const std::filesystem::path& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) {
            throw_errno("cannot replace " + target.string());
        }
        committed_ = true;
    }

private:
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    std::filesystem::path path_;
    int fd_ = -1;
    bool committed_ = false;
};

// The rename itself is only durable once the directory entry is on disk; failing that is not fatal.
void sync_directory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void atomic_write_file(const std::filesystem::path& target, std::string_view content,
                       const AtomicWriteHook& hook) {
    auto temporary_path = target;
    temporary_path += ".tmp-" + std::to_string(::getpid());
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
    temporary.rename_to(target);
    sync_directory(target.parent_path());
}

} // namespace gemsight::settings
