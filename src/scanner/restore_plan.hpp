// What an undo puts back: for every inventory position a scan changed, the essence the scan found
// there and the button states it found it in; and the rule for one cell met again.
#pragma once

#include "core/labels.hpp"
#include "scanner/action_decision.hpp"
#include "scanner/essence_data.hpp"

#include <array>
#include <compare>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::scanner {

// A cell of the walk; page, row and column count from 1, as the essence events report them.
struct GridPosition {
    int page = 1;
    int row = 1;
    int column = 1;
    friend auto operator<=>(const GridPosition&, const GridPosition&) = default;
};

struct RestoreTarget {
    GridPosition position;
    // The essence that must still be there: a different one at this position is left alone.
    std::array<std::optional<game_data::StatId>, 3> stats;
    std::array<std::optional<int>, 3> levels;
    core::RarityLabel rarity = core::RarityLabel::OTHER;
    // The states to put back.
    bool locked = false;
    bool deprecated = false;
    // For each button the run clicked, the state its click left; absent for a button it did not
    // click. An undo clicks only these buttons, and only while they still show what the run left:
    // a button changed since (by the player) is theirs.
    std::optional<bool> lock_left;
    std::optional<bool> deprecate_left;
};

class RestorePlan {
public:
    // Later targets for the same position replace earlier ones.
    RestorePlan(std::string source_report, const std::vector<RestoreTarget>& targets);

    [[nodiscard]] const RestoreTarget* find(GridPosition position) const;
    [[nodiscard]] const std::string& source_report() const { return source_report_; }
    [[nodiscard]] const std::map<GridPosition, RestoreTarget>& targets() const { return targets_; }
    [[nodiscard]] bool empty() const { return targets_.empty(); }
    // The last page that holds a target (0 when empty).
    [[nodiscard]] int max_page() const;

private:
    std::string source_report_;
    std::map<GridPosition, RestoreTarget> targets_;
};

struct RestoreDecision {
    bool same_essence = false;
    // Why the cell is left alone, plain text; empty when it is restored.
    std::string mismatch;
    // Buttons to click, lock first; empty when the states already are the target's.
    std::vector<ActionType> clicks;
    // Buttons the run clicked that show another state than it left: changed since, left alone.
    std::vector<ActionType> changed_since;
};

// Compares the essence read now with the target and decides the clicks that restore its states: only
// buttons the run clicked, and only where they still show the state the run left. An unreadable
// button state or any difference in stats, levels or rarity means no click.
[[nodiscard]] RestoreDecision decide_restore(const RestoreTarget& target, const EssenceData& data);

} // namespace gemsight::scanner
