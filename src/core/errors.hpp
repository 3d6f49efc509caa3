// The system's own error types; each builds its user-facing message when it is created.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace gemsight::core {

class GemsightError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ConfigVersionMismatchError : public GemsightError {
public:
    ConfigVersionMismatchError(int expected, int got);
    [[nodiscard]] int expected() const { return expected_; }
    [[nodiscard]] int got() const { return got_; }

private:
    int expected_;
    int got_;
};

class WindowNotFoundError : public GemsightError {
public:
    explicit WindowNotFoundError(std::vector<std::string> window_titles, const std::string& msg = {});
    [[nodiscard]] const std::vector<std::string>& window_titles() const { return window_titles_; }

private:
    std::vector<std::string> window_titles_;
};

class WindowNotActiveError : public GemsightError {
public:
    explicit WindowNotActiveError(std::vector<std::string> window_titles, const std::string& msg = {});
    [[nodiscard]] const std::vector<std::string>& window_titles() const { return window_titles_; }

private:
    std::vector<std::string> window_titles_;
};

class UnsupportedResolutionError : public GemsightError {
public:
    using GemsightError::GemsightError;
};

// Why a click (or a drag) was not sent.
enum class ClickRefusal {
    window_changed, // the game window moved or changed size since the task aimed its clicks
    pointer_moved,  // the pointer is not where the last synthesised input left it: the player's hand
    off_screen,     // the point lies outside every screen, where the system would move it to an edge
};

// A click refused because it could land somewhere other than where it was aimed. The message is the
// line the task logs as it stops.
class ClickRefusedError : public GemsightError {
public:
    explicit ClickRefusedError(ClickRefusal reason);
    [[nodiscard]] ClickRefusal reason() const { return reason_; }

private:
    ClickRefusal reason_;
};

} // namespace gemsight::core
