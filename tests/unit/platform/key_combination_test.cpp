#include "platform/key_combination.hpp"

#include <gtest/gtest.h>

namespace gemsight::platform {
namespace {

TEST(KeyCombination, SplitsModifiersFromTheKey) {
    struct Case {
        std::string text;
        KeyCombination expected;
    };
    const Case cases[] = {
        {"]", {.key = "]"}},
        {"\\", {.key = "\\"}},
        {"=", {.key = "="}},
        {"alt+delete", {.alt = true, .key = "delete"}},
        {"Ctrl+Shift+F5", {.ctrl = true, .shift = true, .key = "F5"}},
        {" control + win + a ", {.ctrl = true, .super = true, .key = "a"}},
        {"+", {.key = "+"}},
        {"alt++", {.alt = true, .key = "+"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_key_combination(c.text), c.expected);
    }
}

TEST(KeyCombination, RefusesTextsThatNameNoKey) {
    for (const char* text : {"", "   ", "alt+", "+delete", "hyper+a", "alt++delete", "++"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_key_combination(text), std::nullopt);
    }
}

} // namespace
} // namespace gemsight::platform
