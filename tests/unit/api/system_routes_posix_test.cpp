// The POSIX folder opener: a missing opener is an error, and the opener starts with default signals
// and nothing but the standard streams.
#include "api/system_routes.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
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

// The opener (and the file manager it starts, which may outlive Gemsight) gets the standard streams and
// nothing else: a listening socket it inherited kept the port taken after Gemsight had exited. A stand-in
// opener on PATH lists the descriptors its shell holds into the file given as the "directory".
TEST(OpenFolderInFileManager, OpenerInheritsNothingButTheStandardStreams) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("gemsight_opener_fds_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "xdg-open";
    const fs::path listing = dir / "fds.txt";
    {
        // `exec` replaces the shell (whose script descriptor is close-on-exec) without saving any
        // descriptor aside, so the listing is the opener's table plus ls's own handle on the directory.
        std::ofstream out(script);
        out << "#!/bin/sh\nexec ls -l /proc/self/fd/ > \"$1\"\n";
    }
    fs::permissions(script, fs::perms::owner_all);

    // Descriptors a careless part of the process might hold open without close-on-exec: a file and a
    // listening socket.
    const int file = ::open((dir / "held.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.string() + ":" + saved_path).c_str(), 1);
    open_folder_in_file_manager(listing);
    ::setenv("PATH", saved_path.c_str(), 1);
    // ls writes its short listing in one piece when it exits.
    std::error_code size_error;
    for (int i = 0; i < 500 && (fs::file_size(listing, size_error) == 0 || size_error); ++i) {
        ::usleep(10'000);
    }
    ::close(file);
    ::close(listener);

    std::ifstream in(listing);
    ASSERT_TRUE(in) << "the stand-in opener did not run";
    std::map<int, std::string> descriptors; // number -> what it points at
    std::string line;
    while (std::getline(in, line)) {
        const auto arrow = line.find(" -> ");
        if (arrow == std::string::npos) {
            continue;
        }
        const auto number_start = line.rfind(' ', arrow - 1) + 1;
        descriptors[std::stoi(line.substr(number_start, arrow - number_start))] = line.substr(arrow + 4);
    }
    fs::remove_all(dir);
    ASSERT_TRUE(descriptors.count(0) && descriptors.count(1) && descriptors.count(2));
    for (const auto& [fd, target] : descriptors) {
        if (fd <= 2) {
            continue;
        }
        // ls's own handle on the directory it lists is the only other one.
        EXPECT_TRUE(target.starts_with("/proc/") && target.ends_with("/fd"))
            << "descriptor " << fd << " inherited: " << target;
    }
}

} // namespace
} // namespace gemsight::api
