// A private Xvfb (optionally with openbox) for one test: its own display number chosen by the server,
// so parallel tests never share focus or windows; both processes are ended by PID.
#pragma once

#include <string>
#include <sys/types.h>

namespace gemsight::testing {

struct PrivateXServerOptions {
    int width = 1600;
    int height = 1000;
    bool window_manager = true;
};

class PrivateXServer {
public:
    explicit PrivateXServer(const PrivateXServerOptions& options = {});
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Empty when the server could not be started; reason() says why.
    [[nodiscard]] bool running() const { return !display_name_.empty(); }
    [[nodiscard]] const std::string& display_name() const { return display_name_; }
    [[nodiscard]] const std::string& reason() const { return reason_; }

    // True when Xvfb (and openbox, if asked for) can be found on PATH.
    [[nodiscard]] static bool available(bool window_manager);

private:
    void start_window_manager();

    pid_t server_pid_ = -1;
    pid_t manager_pid_ = -1;
    std::string display_name_;
    std::string reason_;
};

} // namespace gemsight::testing
