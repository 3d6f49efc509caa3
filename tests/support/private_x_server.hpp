// An X server (Xvfb) of a test process's own, for tests whose key grabs must not meet another
// program's: grabs are global to a display.
#pragma once

#include <sys/types.h>

#include <string>

namespace gemsight::test_support {

class PrivateXServer {
public:
    // Starts Xvfb and returns once it accepts connections (it reports its display number through
    // -displayfd when ready). display() is empty when Xvfb could not be started. `screen` is Xvfb's
    // WIDTHxHEIGHTxDEPTH.
    explicit PrivateXServer(const std::string& screen = "1280x800x24");
    // Ends the server by its PID.
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N".
    [[nodiscard]] const std::string& display() const { return display_; }
    // Kills the server at once (SIGKILL), as a crash would, and reaps it: its clients lose their
    // connections.
    void kill_now();

private:
    pid_t pid_ = 0;
    std::string display_;
};

} // namespace gemsight::test_support
