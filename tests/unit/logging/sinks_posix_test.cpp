// The log file on POSIX systems: programs Gemsight starts (the folder opener, a browser) must not
// inherit it.
#include "logging/sinks.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace gemsight::logging {
namespace {

namespace fs = std::filesystem;

TEST(FileSinkPosix, LogFileIsCloseOnExec) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("gemsight_file_sink_cloexec_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path path = dir / "log_2025-01-31.log";
    {
        FileSink sink(path, "{message}");
        const fs::path target = fs::canonical(path);
        int found = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (fs::read_symlink(entry.path(), ec) != target) {
                continue;
            }
            ++found;
            const int fd = std::stoi(entry.path().filename().string());
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd;
        }
        EXPECT_EQ(found, 1);
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace gemsight::logging
