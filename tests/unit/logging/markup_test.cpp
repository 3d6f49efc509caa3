#include "logging/markup.hpp"

#include <gtest/gtest.h>

#include <string>

namespace gemsight::logging {
namespace {

struct MarkupCase {
    const char* name;
    std::string markup;
    std::string colored;
    std::string plain;
};

class MarkupTable : public testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupTable, RendersWithAndWithoutColours) {
    const auto& c = GetParam();
    EXPECT_EQ(render_markup(c.markup, true), c.colored);
    EXPECT_EQ(render_markup(c.markup, false), c.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, MarkupTable,
    testing::Values(MarkupCase{"green", "<green>ok</>", "\x1b[32mok\x1b[0m", "ok"},
                    MarkupCase{"yellow", "<yellow>y</>", "\x1b[33my\x1b[0m", "y"},
                    MarkupCase{"red", "<red>r</>", "\x1b[31mr\x1b[0m", "r"},
                    MarkupCase{"magenta", "<magenta>m</>", "\x1b[35mm\x1b[0m", "m"},
                    MarkupCase{"cyan", "<cyan>c</>", "\x1b[36mc\x1b[0m", "c"},
                    MarkupCase{"light_yellow_background", "<LIGHT-YELLOW>b</>", "\x1b[103mb\x1b[0m", "b"},
                    MarkupCase{"truecolor", "<fg #FF8000>t</>", "\x1b[38;2;255;128;0mt\x1b[0m", "t"},
                    MarkupCase{"truecolor_lower_hex", "<fg #0a0b0c>t</>", "\x1b[38;2;10;11;12mt\x1b[0m", "t"},
                    MarkupCase{"bold", "<bold>b</>", "\x1b[1mb\x1b[0m", "b"},
                    MarkupCase{"dim", "<dim>d</>", "\x1b[2md\x1b[0m", "d"},
                    MarkupCase{"underline", "<underline>u</>", "\x1b[4mu\x1b[0m", "u"},
                    MarkupCase{"normal", "<normal>n</>", "\x1b[22mn\x1b[0m", "n"},
                    // Closing the inner tag resets, then re-applies every tag still open, outermost first.
                    MarkupCase{"nested_reapplies_open_tags", "<red><bold>a<dim>b</>c</>d</>e",
                               "\x1b[31m\x1b[1ma\x1b[2mb\x1b[0m\x1b[31m\x1b[1mc\x1b[0m\x1b[31md\x1b[0me",
                               "abcde"},
                    MarkupCase{"chinese_text", "这个基质是<dim>非无瑕基质</>，已根据设置跳过处理。",
                               "这个基质是\x1b[2m非无瑕基质\x1b[0m，已根据设置跳过处理。",
                               "这个基质是非无瑕基质，已根据设置跳过处理。"},
                    MarkupCase{"unclosed_tag_is_reset_at_end", "<green>open", "\x1b[32mopen\x1b[0m", "open"},
                    // What is not a known tag stays text.
                    MarkupCase{"unknown_tag", "<foo>x</>", "<foo>x</>", "<foo>x</>"},
                    MarkupCase{"close_without_open", "a</>b", "a</>b", "a</>b"},
                    MarkupCase{"extra_close", "<red>a</></>", "\x1b[31ma\x1b[0m</>", "a</>"},
                    MarkupCase{"comparison", "1 < 2 and 3 > 2", "1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
                    MarkupCase{"lone_bracket", "a <", "a <", "a <"},
                    MarkupCase{"bracket_before_tag", "<<red>x</>", "<\x1b[31mx\x1b[0m", "<x"},
                    MarkupCase{"malformed_truecolor", "<fg #FFF>x", "<fg #FFF>x", "<fg #FFF>x"},
                    MarkupCase{"level_outside_a_format_has_no_colour", "<level>x</>", "x\x1b[0m", "x"},
                    MarkupCase{"escaped_bracket", "\\<red>x", "<red>x", "<red>x"},
                    MarkupCase{"backslash_not_before_bracket", "C:\\dir", "C:\\dir", "C:\\dir"}),
    [](const testing::TestParamInfo<MarkupCase>& info) { return std::string(info.param.name); });

TEST(MarkupEscape, EscapedTextRendersBackUnchanged) {
    for (const std::string text : {"GET /a<b>c HTTP/1.1", "<red>x</>", "a\\<b", "tail\\", "</>", ""}) {
        EXPECT_EQ(render_markup(escape_markup(text), true), text) << text;
        EXPECT_EQ(render_markup(escape_markup(text), false), text) << text;
    }
}

TEST(MarkupRenderer, LevelTagUsesTheLevelCodes) {
    MarkupRenderer renderer(true, "31;1");
    renderer.markup("<level>E</>");
    EXPECT_EQ(renderer.finish(), "\x1b[31;1mE\x1b[0m");
}

TEST(MarkupRenderer, PlainPiecesAreNeverParsed) {
    MarkupRenderer renderer(true);
    renderer.markup("<green>");
    renderer.plain("<red>x</>");
    renderer.markup("</>");
    EXPECT_EQ(renderer.finish(), "\x1b[32m<red>x</>\x1b[0m");
}

TEST(MarkupRenderer, NestedMarkupCannotCloseOuterTagsAndClosesItsOwn) {
    MarkupRenderer colored(true);
    colored.markup("<green>");
    colored.nested_markup("a</><bold>b");
    colored.markup("c</>");
    // The stray "</>" stays text; the unclosed <bold> ends with the nested piece and green returns.
    EXPECT_EQ(colored.finish(), "\x1b[32ma</>\x1b[1mb\x1b[0m\x1b[32mc\x1b[0m");

    MarkupRenderer plain(false);
    plain.markup("<green>");
    plain.nested_markup("a</><bold>b");
    plain.markup("c</>");
    EXPECT_EQ(plain.finish(), "a</>bc");
}

} // namespace
} // namespace gemsight::logging
