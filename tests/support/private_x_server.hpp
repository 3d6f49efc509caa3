// An X server (Xvfb) of a test process's own, for tests whose key grabs must not meet another
// program's: grabs are global to a display.
#pragma once

#include <sys/types.h>

#include <string>

namespace gemsight::test_support {

class PrivateXServer {
public:
    // Starts Xvfb and returns once it accepts connections (it reports its display number through
    // -displayfd when ready). display() is empty when Xvfb could not be started.
    PrivateXServer();
    // Ends the server by its PID.
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N".
    [[nodiscard]] const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

} // namespace gemsight::test_support
