// The desktop folder opener on Linux (and other POSIX desktops): the desktop's own opener, started
// with posix_spawn with nothing but the standard streams, and reaped in the background.
#include "api/system_routes.hpp"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ; // NOLINT: POSIX declares it nowhere else

namespace gemsight::api {

namespace {

// Spawn attributes that give the child default signal dispositions for SIGPIPE and an empty signal mask.
class SpawnAttributes {
public:
    SpawnAttributes() {
        check(::posix_spawnattr_init(&attributes_), "posix_spawnattr_init");
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigset_t empty_mask;
        sigemptyset(&empty_mask);
        try {
            check(::posix_spawnattr_setsigdefault(&attributes_, &defaults), "posix_spawnattr_setsigdefault");
            check(::posix_spawnattr_setsigmask(&attributes_, &empty_mask), "posix_spawnattr_setsigmask");
            check(::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK),
                  "posix_spawnattr_setflags");
        } catch (...) {
            ::posix_spawnattr_destroy(&attributes_);
            throw;
        }
    }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    [[nodiscard]] const posix_spawnattr_t* get() const { return &attributes_; }

private:
    static void check(int result, const char* what) {
        if (result != 0) {
            throw std::system_error(result, std::generic_category(), what);
        }
    }
    posix_spawnattr_t attributes_{};
};

// File actions that close every descriptor above 2 in the child, so the opener and whatever it starts
// (a file manager that may live for hours) hold nothing of ours: not the listening sockets, which would
// keep the port taken after Gemsight exits, nor connections, the log file or files being written.
// Close-on-exec is set on those too; this covers the moment between opening one and marking it.
class SpawnFileActions {
public:
    SpawnFileActions() {
        check(::posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init");
        try {
            close_all_above_standard_streams();
        } catch (...) {
            ::posix_spawn_file_actions_destroy(&actions_);
            throw;
        }
    }
    ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    [[nodiscard]] const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    static void check(int result, const char* what) {
        if (result != 0) {
            throw std::system_error(result, std::generic_category(), what);
        }
    }
    void close_all_above_standard_streams() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        check(::posix_spawn_file_actions_addclosefrom_np(&actions_, 3),
              "posix_spawn_file_actions_addclosefrom_np");
#else
        // The descriptors open now, listed by the system; one opened by another thread after this
        // list is made is close-on-exec like every descriptor Gemsight opens.
        std::vector<int> open_descriptors;
        if (DIR* dir = ::opendir("/dev/fd")) {
            while (const dirent* entry = ::readdir(dir)) {
                const int fd = std::atoi(entry->d_name);
                if (fd > 2 && fd != ::dirfd(dir)) {
                    open_descriptors.push_back(fd);
                }
            }
            ::closedir(dir);
        }
        for (const int fd : open_descriptors) {
            check(::posix_spawn_file_actions_addclose(&actions_, fd), "posix_spawn_file_actions_addclose");
        }
#endif
    }
    posix_spawn_file_actions_t actions_{};
};

} // namespace

void open_folder_in_file_manager(const std::filesystem::path& directory) {
#ifdef __APPLE__
    const std::string program = "open";
#else
    const std::string program = "xdg-open";
#endif
    const std::string argument = directory.string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    // The server ignores SIGPIPE and worker threads may block signals; the opener and whatever it starts
    // must begin with the defaults, or a broken pipe in them would go unnoticed instead of ending them.
    SpawnAttributes attributes;
    const SpawnFileActions file_actions;
    pid_t pid = 0;
    const int result =
        ::posix_spawnp(&pid, program.c_str(), file_actions.get(), attributes.get(), argv.data(), environ);
    if (result != 0) {
        throw std::system_error(result, std::generic_category(), "cannot start " + program);
    }
    // Not waited for by the caller; a reaper thread collects the exit status so no zombie is left.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace gemsight::api
