// Starting and stopping the private X server and window manager of a test.
#include "private_x_server.hpp"

#include "x_wait.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace gemsight::testing {

namespace {

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    std::string entries = path;
    std::size_t start = 0;
    while (start <= entries.size()) {
        const std::size_t end = std::min(entries.find(':', start), entries.size());
        const std::filesystem::path candidate =
            std::filesystem::path(entries.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env) {
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> env_storage(extra_env);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env_storage.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (auto& entry : env_storage) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Quiet children: their chatter is not the test's output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

void stop(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

} // namespace

bool PrivateXServer::available(bool window_manager) {
    return on_path("Xvfb") && (!window_manager || on_path("openbox"));
}

PrivateXServer::PrivateXServer(const PrivateXServerOptions& options) {
    if (!available(options.window_manager)) {
        reason_ = options.window_manager ? "needs Xvfb and openbox on PATH" : "needs Xvfb on PATH";
        return;
    }
    // Xvfb picks a free display number itself and writes it to the pipe once it accepts clients.
    int fds[2];
    if (pipe(fds) != 0) {
        reason_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    server_pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                         "tcp", "-noreset"},
                        {});
    close(fds[1]);
    if (server_pid_ < 0) {
        close(fds[0]);
        reason_ = "Xvfb could not be started";
        return;
    }
    std::string number;
    pollfd descriptor{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&descriptor, 1, 100) > 0) {
            char buffer[32];
            const ssize_t count = read(fds[0], buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            number.append(buffer, static_cast<std::size_t>(count));
            if (number.find('\n') != std::string::npos) {
                break;
            }
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) {
        number.pop_back();
    }
    if (number.empty()) {
        reason_ = "Xvfb did not report a display number";
        return;
    }
    display_name_ = ":" + number;
    if (options.window_manager) {
        start_window_manager();
    }
}

void PrivateXServer::start_window_manager() {
    manager_pid_ = spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + display_name_});
    Display* display = XOpenDisplay(display_name_.c_str());
    if (display == nullptr || manager_pid_ < 0) {
        reason_ = "openbox could not be started";
        display_name_.clear();
        if (display != nullptr) {
            XCloseDisplay(display);
        }
        return;
    }
    // Ready once it names its check window on the root: wait for that property change.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    const auto has_check = [&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                              XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                           count == 1;
        if (data != nullptr) {
            XFree(data);
        }
        return found;
    };
    bool ready = wait_for_x(display, has_check, std::chrono::seconds(20));
    // The check window appears early in the manager's start; it manages windows only once started
    // and may drop map requests that arrive before. Map probe windows until one gets framed.
    for (int attempt = 0; ready && attempt < 20; ++attempt) {
        const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(display, probe, StructureNotifyMask);
        XMapWindow(display, probe);
        XFlush(display);
        bool framed = false;
        wait_for_x(
            display, [&] { return framed; }, std::chrono::milliseconds(500),
            [&](const void* raw) {
                const auto& event = *static_cast<const XEvent*>(raw);
                framed = framed || (event.type == ReparentNotify && event.xreparent.window == probe);
            });
        XDestroyWindow(display, probe);
        XSync(display, False);
        if (framed) {
            break;
        }
        ready = attempt + 1 < 20;
    }
    XCloseDisplay(display);
    if (!ready) {
        reason_ = "openbox did not come up";
        display_name_.clear();
    }
}

PrivateXServer::~PrivateXServer() {
    stop(manager_pid_);
    stop(server_pid_);
}

} // namespace gemsight::testing
