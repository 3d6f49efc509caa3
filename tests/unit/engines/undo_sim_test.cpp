// Undo against the simulated game when the inventory changed after the scan: a button the player
// changed since stays theirs, and a list moved by one cell (an essence taken out or put in before
// the changed ones) is caught, a look-alike moved into a changed essence's place included, instead of
// undone onto it. Every expectation is
// computed from the game's own inventory, never from another run.
#include "scanner/scanner_engine.hpp"

#include "engine_sim_fixture.hpp"
#include "undo_fixture.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace gemsight::testing {
namespace {

settings::UserSetting lock_and_deprecate() {
    settings::UserSetting setting;
    setting.treasure_action = settings::Action::LOCK;
    setting.trash_action = settings::Action::DEPRECATE;
    return setting;
}

std::vector<sim::Essence> scanned(const std::vector<sim::Essence>& inventory,
                                  const settings::UserSetting& setting) {
    return tool::expected_scan(inventory, setting, *sim_world().static_game_data, inventory.size()).inventory;
}

// Another essence: the same stats in another order, so it differs in every row that has one.
sim::Essence another_essence(const sim::Essence& essence) {
    sim::Essence other = essence;
    std::rotate(other.stats.begin(), other.stats.begin() + 1, other.stats.end());
    std::rotate(other.levels.begin(), other.levels.begin() + 1, other.levels.end());
    return other;
}

void set_inventory(tool::SimSession& session, const std::vector<sim::Essence>& inventory) {
    session.game().with_game([&](sim::NorvaneGame& game) {
        for (std::size_t i = 0; i < inventory.size(); ++i) {
            game.replace_essence(static_cast<int>(i), inventory[i]);
        }
    });
}

// The indices where two inventories differ, for failure messages.
std::string differing(const std::vector<sim::Essence>& a, const std::vector<sim::Essence>& b) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (!(a[i] == b[i])) {
            indices.push_back(i);
        }
    }
    return fmt::format("differ at [{}]", fmt::join(indices, ", "));
}

// The undo's record for the cell of a scan record; throws when the undo reported nothing there.
const core::EssenceEvent& record_at(const reports::ScanReport& report, const core::EssenceEvent& cell) {
    const auto it =
        std::find_if(report.records.begin(), report.records.end(), [&](const core::EssenceEvent& r) {
            return r.page == cell.page && r.row == cell.row && r.column == cell.column;
        });
    if (it == report.records.end()) {
        throw std::out_of_range(fmt::format("no record at p{} r{} c{}", cell.page, cell.row, cell.column));
    }
    return *it;
}

bool clicked(const core::EssenceEvent& record) {
    return std::any_of(record.clicks.begin(), record.clicks.end(),
                       [](const core::EssenceClick& click) { return click.clicked; });
}

TEST(Undo, ButtonsThePlayerChangedAfterTheScanStayAsThePlayerLeftThem) {
    const settings::UserSetting setting = lock_and_deprecate();
    SettingsDir dir;
    tool::SimSession session(sim_world(), {.seed = 21, .count = 30, .user_setting = setting}, dir.path());
    const auto before = session.inventory();
    ReportsFixture reports;
    const reports::ScanReport scan_report = reports.run(*session.scanner_engine());
    const auto after_scan = scanned(before, setting);
    ASSERT_TRUE(session.inventory() == after_scan);

    // One essence the scan locked, one it deprecated, and another it locked.
    std::vector<int> locked_by_scan;
    std::vector<int> deprecated_by_scan;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!before[i].locked && after_scan[i].locked && !after_scan[i].deprecated) {
            locked_by_scan.push_back(static_cast<int>(i));
        }
        if (!before[i].deprecated && after_scan[i].deprecated && !after_scan[i].locked) {
            deprecated_by_scan.push_back(static_cast<int>(i));
        }
    }
    ASSERT_GE(locked_by_scan.size(), 2U);
    ASSERT_GE(deprecated_by_scan.size(), 1U);
    const int deprecated_by_player = locked_by_scan[0]; // the player deprecated a locked one too
    const int locked_by_player = deprecated_by_scan[0]; // and locked a deprecated one
    const int unlocked_by_player = locked_by_scan[1];   // and took back one of the scan's locks
    auto expected = before;
    session.game().with_game([&](sim::NorvaneGame& game) {
        game.set_marks(deprecated_by_player, true, true);
        game.set_marks(locked_by_player, true, true);
        game.set_marks(unlocked_by_player, false, false);
    });
    // The undo takes back only its run's own clicks: the player's button stays.
    expected[static_cast<std::size_t>(deprecated_by_player)].deprecated = true;
    expected[static_cast<std::size_t>(locked_by_player)].locked = true;

    const reports::ScanReport undo_report = reports.run(*undo_engine(session, scan_report));
    EXPECT_TRUE(session.inventory() == expected) << differing(session.inventory(), expected);
    const auto undo_record = [&](int index) -> const core::EssenceEvent& {
        return record_at(undo_report, scan_report.records.at(static_cast<std::size_t>(index)));
    };
    // The run's own click is taken back; the player's button is not touched.
    for (const auto& [index, button] :
         {std::pair(deprecated_by_player, "lock"), std::pair(locked_by_player, "deprecate")}) {
        const core::EssenceEvent& record = undo_record(index);
        SCOPED_TRACE(fmt::format("p{} r{} c{}", record.page, record.row, record.column));
        EXPECT_EQ(record.quality, "restore");
        ASSERT_EQ(record.clicks.size(), 1U);
        EXPECT_EQ(record.clicks[0].button, button);
    }
    // The run's click the player took back already: nothing to click, and the report says why.
    const core::EssenceEvent& taken_back = undo_record(unlocked_by_player);
    EXPECT_EQ(taken_back.quality, "restore");
    EXPECT_TRUE(taken_back.clicks.empty());
    EXPECT_NE(taken_back.reason.find("扫描后被改动过的按钮保持不变"), std::string::npos) << taken_back.reason;
    EXPECT_EQ(reports::summarize(undo_report).skipped, 0);
}

// Where the list moves relative to the report's positions.
enum class Move { removed_before, added_before };

struct MoveCase {
    Move move;
    core::Size size;
    std::uint64_t seed;
};

class UndoMovedList : public ::testing::TestWithParam<MoveCase> {};

TEST_P(UndoMovedList, LookAlikesBesideTheChangedOnesAreSkippedNotUndone) {
    const MoveCase& c = GetParam();
    const settings::UserSetting setting = lock_and_deprecate();
    SettingsDir dir;
    // One page: every position of the report is on screen at once.
    tool::SimSession session(sim_world(),
                             {.resolution = c.size, .seed = c.seed, .count = 40, .user_setting = setting},
                             dir.path());
    auto before = session.inventory();
    const auto first_scan = scanned(before, setting);
    // A look-alike pair: an essence the scan changes, then a copy of it already in the state the scan
    // leaves (so the copy gets no click and is no undo target).
    std::vector<int> changed;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!(first_scan[i] == before[i])) {
            changed.push_back(static_cast<int>(i));
        }
    }
    const auto first_from_ten = std::find_if(changed.begin(), changed.end(), [](int i) { return i >= 10; });
    ASSERT_NE(first_from_ten, changed.end());
    const int copy_after = *first_from_ten;
    before[static_cast<std::size_t>(copy_after + 1)] = first_scan[static_cast<std::size_t>(copy_after)];
    set_inventory(session, before);
    const auto after_scan = scanned(before, setting);
    ASSERT_TRUE(after_scan[static_cast<std::size_t>(copy_after + 1)] ==
                before[static_cast<std::size_t>(copy_after + 1)])
        << "the copy needs no click of its own";

    ReportsFixture reports;
    const reports::ScanReport scan_report = reports.run(*session.scanner_engine());
    ASSERT_TRUE(session.inventory() == after_scan) << differing(session.inventory(), after_scan);
    ASSERT_EQ(scan_report.records.size(), before.size());

    // The player takes out (or puts in) an essence at `moved_at`, before the pair: everything from
    // there on sits one cell earlier (or later). The count stays, as if one came (or went) at the end.
    const int moved_at = 5;
    auto moved = after_scan;
    if (c.move == Move::removed_before) {
        std::rotate(moved.begin() + moved_at, moved.begin() + moved_at + 1, moved.end());
        moved.back() = another_essence(moved.back());
    } else {
        std::rotate(moved.begin() + moved_at, moved.end() - 1, moved.end());
        moved[static_cast<std::size_t>(moved_at)] =
            another_essence(after_scan[static_cast<std::size_t>(moved_at)]);
    }
    set_inventory(session, moved);
    // Taken out before them, the copy now stands where the report saw the essence it copies. (Put in
    // before them, the copy before the changed one would stand there; but a scan never changes an
    // essence right after its look-alike in another state: its settled panel cannot be told from
    // the previous one's, so it is skipped.)
    const int look_alike_at = c.move == Move::removed_before ? copy_after : -1;

    const reports::ScanReport undo_report = reports.run(*undo_engine(session, scan_report));

    // The truth, cell by cell: before the move every essence is where the report saw it and gets its
    // states back; from the move on none is the report's own any more and none may be clicked. The one
    // right before the move is its own, but its neighbour moved: restoring or holding it back are both
    // sound.
    const auto now = session.inventory();
    for (std::size_t i = 0; i < now.size(); ++i) {
        SCOPED_TRACE(fmt::format("index {}", i));
        const int index = static_cast<int>(i);
        if (index + 1 < moved_at) {
            EXPECT_TRUE(now[i] == before[i]) << "restored";
        } else if (index + 1 == moved_at) {
            EXPECT_TRUE(now[i] == before[i] || now[i] == moved[i]);
        } else {
            EXPECT_TRUE(now[i] == moved[i]) << "no click where the list moved";
        }
    }

    // Every position the scan changed is in the undo's report: restored where its state went back,
    // listed as skipped (with no click) wherever it was left alone.
    int skips = 0;
    for (const core::EssenceEvent& record : undo_report.records) {
        skips += record.quality == "skip" ? 1 : 0;
    }
    for (std::size_t i = 0; i < scan_report.records.size(); ++i) {
        if (!clicked(scan_report.records[i])) {
            continue;
        }
        const core::EssenceEvent& record = record_at(undo_report, scan_report.records[i]);
        SCOPED_TRACE(fmt::format("position {}: {} ({})", i, record.skip_reason, record.reason));
        const bool restored = now[i] == before[i] && !(before[i] == moved[i]);
        EXPECT_EQ(record.quality, restored ? "restore" : "skip");
        if (!restored) {
            EXPECT_FALSE(clicked(record));
        }
        if (static_cast<int>(i) == look_alike_at) {
            EXPECT_EQ(record.skip_reason, "shifted");
            EXPECT_NE(record.reason.find("相邻位置与报告不符"), std::string::npos);
        }
    }
    EXPECT_EQ(reports::summarize(undo_report).skipped, skips);
}

INSTANTIATE_TEST_SUITE_P(OneCell, UndoMovedList,
                         ::testing::Values(MoveCase{Move::removed_before, {1920, 1080}, 23},
                                           MoveCase{Move::added_before, {1920, 1080}, 24},
                                           MoveCase{Move::removed_before, {2560, 1440}, 25}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                             return fmt::format("{}_{}x{}",
                                                info.param.move == Move::removed_before ? "RemovedBefore"
                                                                                        : "AddedBefore",
                                                info.param.size.width, info.param.size.height);
                         });

} // namespace
} // namespace gemsight::testing
