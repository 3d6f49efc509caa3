// A page-flipping scan's estimate of its walk (pages and essences), stamped on its events, against
// the simulated game's generated inventory at several sizes and list lengths: close from the first
// essence on, and exact once the last page is in view.
#include "scanner/walk_estimate.hpp"

#include "engine_sim_fixture.hpp"
#include "scanner/draggable_scanner_engine.hpp"
#include "sim/model/game_layout.hpp"
#include "unit/services/recording_event_sink.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace gemsight::scanner {
namespace {

struct EstimateCase {
    core::Size size;
    int count = 60;
    int scroll_rows = 0; // where the list stands when the scan begins
};

struct Walk {
    std::vector<core::EssenceEvent> essences;
    std::vector<core::PageEvent> pages;
    int columns = 0;
};

Walk preview_walk(const EstimateCase& c) {
    testing::SettingsDir settings;
    tool::SimSession session(testing::sim_world(), {.resolution = c.size, .seed = 3, .count = c.count},
                             settings.path());
    if (c.scroll_rows > 0) {
        session.game().with_game([&](sim::NorvaneGame& game) { game.set_scroll_rows(c.scroll_rows); });
    }
    auto engine = session.scanner_engine();
    ScanOptions options = engine->scan_options();
    options.dry_run = true; // the walk is the same; nothing needs clicking
    engine->set_scan_options(options);
    auto sink = std::make_shared<testing::RecordingEventSink>();
    engine->set_event_sink(sink);
    core::StopEvent stop_event;
    engine->execute(stop_event);
    return {sink->essences(), sink->pages(), sim::GameLayout(c.size).columns()};
}

int tolerance(int truth, int columns) {
    return std::max(2 * columns, static_cast<int>(std::ceil(0.05 * truth)));
}

// From the top: every event carries an estimate; the first is already close, each one after a drag
// is close too, and once the list's end is in view it is the exact count and page count.
TEST(WalkEstimateSim, CloseFromTheStartAndExactOnTheLastPage) {
    const std::vector<EstimateCase> cases = {
        {{1920, 1080}, 20}, {{1920, 1080}, 60}, {{1920, 1080}, 230},
        {{1280, 720}, 120}, {{1600, 900}, 500}, {{1024, 768}, 97},
    };
    for (const EstimateCase& c : cases) {
        SCOPED_TRACE(fmt::format("{}x{} {} essences", c.size.width, c.size.height, c.count));
        const Walk walk = preview_walk(c);
        ASSERT_EQ(static_cast<int>(walk.essences.size()), c.count) << "the scan visits every essence";
        std::set<int> pages_seen;
        for (const auto& event : walk.essences) {
            pages_seen.insert(event.page);
        }
        const int pages = static_cast<int>(pages_seen.size());

        const auto& first = walk.essences.front().estimate;
        ASSERT_TRUE(first.has_value());
        EXPECT_LE(std::abs(first->essences - c.count), tolerance(c.count, walk.columns)) << first->essences;
        EXPECT_LE(std::abs(first->pages - pages), 1) << first->pages;
        EXPECT_EQ(first->exact, pages == 1);

        for (const auto& event : walk.essences) {
            ASSERT_TRUE(event.estimate.has_value());
            EXPECT_LE(std::abs(event.estimate->essences - c.count), tolerance(c.count, walk.columns))
                << "page " << event.page << ": " << event.estimate->essences;
        }
        const auto& last = walk.essences.back().estimate;
        EXPECT_TRUE(last->exact);
        EXPECT_EQ(last->essences, c.count);
        EXPECT_EQ(last->pages, pages);
        ASSERT_FALSE(walk.pages.empty());
        EXPECT_TRUE(walk.pages.back().last);
        EXPECT_EQ(walk.pages.back().estimate, last);
    }
}

// Begun part-way down (the list left where a player dragged it), the estimate counts what this walk
// covers, not the whole list: the essences from the row the list stands at to the end.
TEST(WalkEstimateSim, BegunPartWayCountsWhatTheWalkCovers) {
    const EstimateCase c{{1920, 1080}, 230, 9};
    const Walk walk = preview_walk(c);
    const int covered = c.count - c.scroll_rows * walk.columns;
    ASSERT_EQ(static_cast<int>(walk.essences.size()), covered);
    const auto& first = walk.essences.front().estimate;
    ASSERT_TRUE(first.has_value());
    EXPECT_LE(std::abs(first->essences - covered), tolerance(covered, walk.columns)) << first->essences;
    EXPECT_TRUE(walk.essences.back().estimate->exact);
    EXPECT_EQ(walk.essences.back().estimate->essences, covered);
}

} // namespace
} // namespace gemsight::scanner
