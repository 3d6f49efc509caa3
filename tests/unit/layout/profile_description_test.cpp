#include "layout/profile_description.hpp"

#include "layout/dynamic_resolution_profile.hpp"
#include "layout/resolution_1080p.hpp"
#include "logging/properties.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace gemsight::layout {
namespace {

TEST(ProfileDescriptionTest, JsonHasOneKeyPerMemberInDeclarationOrderWithItsShape) {
    const auto json = to_json(Resolution1080p());
    ASSERT_EQ(json.size(), 22U);
    EXPECT_EQ(json.begin().key(), "RESOLUTION");
    EXPECT_EQ((--json.end()).key(), "SCROLLBAR_CHECK_POS");
    EXPECT_EQ(json["RESOLUTION"].dump(), "[1920,1080]");
    EXPECT_EQ(json["LOCK_BUTTON_POS"].dump(), "[1839,286]");
    EXPECT_EQ(json["AREA"].dump(), "[[1465,79],[1883,532]]");
    EXPECT_EQ(json["essence_icon_y_list"].dump(), "[196,351,507,663,819]");
    ASSERT_EQ(json["STATS_LEVEL_ICON_POINTS"].size(), 3U);
    EXPECT_EQ(json["STATS_LEVEL_ICON_POINTS"][2].dump(),
              "[[1503,507],[1520,507],[1537,507],[1554,507],[1571,507],[1588,507]]");
}

TEST(ProfileDescriptionTest, DebugTextListsMembersSortedByName) {
    const std::string text = logging::str_properties_and_attrs(DynamicResolutionProfile(2560, 1080));
    std::istringstream lines(text);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        names.push_back(line.substr(0, line.find(':')));
    }
    ASSERT_EQ(names.size(), 22U);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.front(), "AREA");
    EXPECT_EQ(names.back(), "essence_icon_y_list");
    EXPECT_NE(text.find("LOCK_BUTTON_POS: Point(x=2479, y=286)"), std::string::npos) << text;
    EXPECT_NE(text.find("RESOLUTION: (2560, 1080)"), std::string::npos) << text;
    EXPECT_NE(text.find("essence_icon_y_list: [202, 357, 512, 667, 822]"), std::string::npos) << text;
}

} // namespace
} // namespace gemsight::layout
