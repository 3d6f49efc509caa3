// The POSIX folder opener: a missing opener is an error, and the opener starts with default signals.
#include "api/system_routes.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace gemsight::api {
namespace {

TEST(OpenFolderInFileManager, MissingOpenerIsReported) {
    // With an empty PATH the opener cannot be found; the failure must surface, not pass silently.
    const char* saved = std::getenv("PATH");
    const std::string path = saved ? saved : "";
    ::setenv("PATH", "/nonexistent", 1);
    EXPECT_THROW(open_folder_in_file_manager("/tmp"), std::system_error);
    ::setenv("PATH", path.c_str(), 1);
}

// The server ignores SIGPIPE; the opener must not inherit that (nor a blocked signal mask), or a file
// manager writing to a closed pipe would never be stopped by it. A stand-in opener on PATH reports its
// own signal state through a FIFO given as the "directory".
TEST(OpenFolderInFileManager, OpenerStartsWithDefaultSignalHandling) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("gemsight_opener_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path fifo = dir / "report";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nexec grep -E '^(SigIgn|SigBlk):' /proc/self/status > \"$1\"\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);

    const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.string() + ":" + saved_path).c_str(), 1);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    sigset_t blocked;
    sigset_t previous_mask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous_mask);

    open_folder_in_file_manager(fifo);

    ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    ::sigaction(SIGPIPE, &previous, nullptr);
    ::setenv("PATH", saved_path.c_str(), 1);

    std::ifstream report(fifo); // blocks until the opener has opened its end
    std::map<std::string, unsigned long long> masks;
    std::string name;
    std::string hex;
    while (report >> name >> hex) {
        masks[name] = std::stoull(hex, nullptr, 16);
    }
    fs::remove_all(dir);
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks["SigIgn:"] & (1ULL << (SIGPIPE - 1)), 0u) << "SIGPIPE still ignored";
    EXPECT_EQ(masks["SigBlk:"], 0u);
}

} // namespace
} // namespace gemsight::api
