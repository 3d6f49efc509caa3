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

// What tells one essence from another on the panel: its stats, their levels and its rarity (the
// buttons are the player's to change).
struct EssenceIdentity {
    std::array<std::optional<game_data::StatId>, 3> stats;
    std::array<std::optional<int>, 3> levels;
    core::RarityLabel rarity = core::RarityLabel::OTHER;
};

struct RestoreTarget : EssenceIdentity {
    GridPosition position;
    // The identity is the essence that must still be there: a different one at this position is left
    // alone.
    // The states to put back.
    bool locked = false;
    bool deprecated = false;
    // For each button the run clicked, the state its click left; absent for a button it did not
    // click. An undo clicks only these buttons, and only while they still show what the run left:
    // a button changed since (by the player) is theirs.
    std::optional<bool> lock_left;
    std::optional<bool> deprecate_left;
};

// An essence the report's run read with certainty, at its position.
struct RecordedEssence {
    GridPosition position;
    EssenceIdentity identity;
};

class RestorePlan {
public:
    // Later targets (and recorded essences) for the same position replace earlier ones. `recorded`
    // holds what the run saw at every position it read with certainty, targets or not: the
    // neighbours of a target are checked against it, so a list that moved by a cell is caught.
    RestorePlan(std::string source_report, const std::vector<RestoreTarget>& targets,
                const std::vector<RecordedEssence>& recorded = {});

    [[nodiscard]] const RestoreTarget* find(GridPosition position) const;
    // What the run saw at a position; null where it read nothing for certain.
    [[nodiscard]] const EssenceIdentity* recorded(GridPosition position) const;
    [[nodiscard]] const std::string& source_report() const { return source_report_; }
    [[nodiscard]] const std::map<GridPosition, RestoreTarget>& targets() const { return targets_; }
    [[nodiscard]] bool empty() const { return targets_.empty(); }
    // The last page that holds a target (0 when empty).
    [[nodiscard]] int max_page() const;

private:
    std::string source_report_;
    std::map<GridPosition, RestoreTarget> targets_;
    std::map<GridPosition, EssenceIdentity> recorded_;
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

// How the essence read now differs from `identity` (stats, levels, rarity), one phrase per difference
// in the words of the undo's log; empty when it is the same.
[[nodiscard]] std::vector<std::string> identity_differences(const EssenceIdentity& identity,
                                                            const EssenceData& data);

// Compares the essence read now with the target and decides the clicks that restore its states: only
// buttons the run clicked, and only where they still show the state the run left. An unreadable
// button state or any difference in stats, levels or rarity means no click.
[[nodiscard]] RestoreDecision decide_restore(const RestoreTarget& target, const EssenceData& data);

} // namespace gemsight::scanner
