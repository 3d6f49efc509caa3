// Shared set-up for the engine tests: the simulated world, a session per test, log helpers.
#pragma once

#include "gemsight_tool/sim_run_support.hpp"
#include "gemsight_tool/sim_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace gemsight::testing {

inline const tool::SimWorld& sim_world() {
    static const bool quiet = [] {
        logging::remove_default_sink();
        return true;
    }();
    (void)quiet;
    return tool::SimWorld::get(std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources" / "data" / "v2");
}

// A settings file of its own per session, removed afterwards.
using SettingsDir = tool::TemporarySettingsFile;

inline int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

inline bool contains_line(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Index of the first line equal to `text`, or -1.
inline long index_of(const std::vector<std::string>& lines, const std::string& text) {
    const auto it = std::find(lines.begin(), lines.end(), text);
    return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}

// The essence indices the game had selected right after each click on the grid, in order.
class SelectionRecorder {
public:
    explicit SelectionRecorder(tool::SimSession& session) : session_(session) {
        id_ = session.desktop().add_input_hook([this](const platform::fake::MouseEvent& event) {
            if (event.kind != platform::fake::MouseEventKind::click) {
                return;
            }
            // The window's size is read outside the game's lock, which is not re-entrant.
            const sim::GameLayout layout(session_.game().window().client_size());
            const bool on_grid = layout.to_ui(event.client.x) < layout.panel().x0;
            const auto selected =
                session_.game().with_game([](sim::NorvaneGame& game) { return game.selected(); });
            if (on_grid) {
                selections_.push_back(selected.value_or(-1));
            }
        });
    }
    ~SelectionRecorder() { session_.desktop().remove_input_hook(id_); }
    SelectionRecorder(const SelectionRecorder&) = delete;
    SelectionRecorder& operator=(const SelectionRecorder&) = delete;
    [[nodiscard]] const std::vector<int>& selections() const { return selections_; }

private:
    tool::SimSession& session_;
    int id_ = 0;
    std::vector<int> selections_;
};

} // namespace gemsight::testing
