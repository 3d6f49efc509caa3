#include "platform/win32/absolute_pointer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace gemsight::platform::win32 {
namespace {

// Every pixel of every screen width (up to the 65536 positions there are) must come back as itself
// through the system's inverse mapping; aiming at pixel edges instead of centres fails this for most
// widths.
TEST(AbsolutePointer, EveryPixelLandsOnItself) {
    const std::vector<VirtualScreen> screens{
        {0, 0, 1920, 1080},     {0, 0, 2560, 1440},     {0, 0, 3840, 2160},         {0, 0, 1366, 768},
        {-1920, 0, 3840, 1080}, {0, -1440, 2560, 2520}, {-1280, -1024, 3200, 2104}, {0, 0, 1, 1},
        {0, 0, 65536, 3},       {0, 0, 7680, 4320},     {0, 0, 3001, 1999}};
    for (const VirtualScreen& screen : screens) {
        for (int x = screen.left; x < screen.left + screen.width; ++x) {
            const AbsolutePointer position = absolute_pointer_position({x, screen.top}, screen);
            ASSERT_GE(position.x, 0);
            ASSERT_LE(position.x, 65535);
            ASSERT_EQ(pixel_for_absolute_position(position, screen).x, x) << "width " << screen.width;
        }
        for (int y = screen.top; y < screen.top + screen.height; ++y) {
            const AbsolutePointer position = absolute_pointer_position({screen.left, y}, screen);
            ASSERT_EQ(pixel_for_absolute_position(position, screen).y, y) << "height " << screen.height;
        }
    }
}

TEST(AbsolutePointer, MonitorsLeftOfAndAboveThePrimaryTakeNegativeCoordinates) {
    // A 1920x1080 monitor left of a 2560x1440 primary, its top 200 px above the primary's.
    const VirtualScreen screen{-1920, -200, 1920 + 2560, 1440 + 200};
    struct Case {
        core::Point pixel;
        AbsolutePointer expected;
    };
    const std::vector<Case> cases{
        {{-1920, -200}, {7, 19}},       // the virtual screen's top-left pixel
        {{0, 0}, {28094, 8012}},        // the primary's origin
        {{-1, 1439}, {28079, 65516}},   // last column of the left monitor, bottom row
        {{2559, 1439}, {65528, 65516}}, // the virtual screen's last pixel
    };
    for (const Case& c : cases) {
        EXPECT_EQ(absolute_pointer_position(c.pixel, screen), c.expected) << c.pixel;
        EXPECT_EQ(pixel_for_absolute_position(c.expected, screen), c.pixel);
    }
}

TEST(AbsolutePointer, PointsOffTheVirtualScreenAreHeldAtItsEdge) {
    const VirtualScreen screen{0, 0, 1920, 1080};
    EXPECT_EQ(absolute_pointer_position({-50, 5000}, screen), absolute_pointer_position({0, 1079}, screen));
    EXPECT_EQ(absolute_pointer_position({1920, -1}, screen), absolute_pointer_position({1919, 0}, screen));
    EXPECT_EQ(absolute_pointer_position({10, 10}, VirtualScreen{}), (AbsolutePointer{0, 0}));
}

} // namespace
} // namespace gemsight::platform::win32
