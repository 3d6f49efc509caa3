// Tests for the `.env` reader: the syntax variants a hand-written file uses.
#include "config/dotenv.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace gemsight::config {
namespace {

struct DotenvCase {
    const char* name;
    std::string text;
    EnvEntries expected;
};

class DotenvParseTest : public ::testing::TestWithParam<DotenvCase> {};

TEST_P(DotenvParseTest, ParsesEntries) {
    EXPECT_EQ(parse_dotenv(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, DotenvParseTest,
    ::testing::Values(
        DotenvCase{"plain", "A=1\nB=two\n", {{"A", "1"}, {"B", "two"}}},
        DotenvCase{"comments_and_blank_lines", "# header\n\n  # indented\nA=1\n", {{"A", "1"}}},
        DotenvCase{"spaces_around_equals", "  A  =  spaced value  \n", {{"A", "spaced value"}}},
        DotenvCase{"export_prefix", "export A=1\nexport\tB=2\n", {{"A", "1"}, {"B", "2"}}},
        DotenvCase{"double_quotes_keep_hash_and_spaces", "A=\" x # y \"\n", {{"A", " x # y "}}},
        DotenvCase{"double_quote_escapes", R"(A="line\nnext \"q\" \\")", {{"A", "line\nnext \"q\" \\"}}},
        DotenvCase{"single_quotes_are_literal", R"(A='a\nb' # note)", {{"A", R"(a\nb)"}}},
        DotenvCase{
            "inline_comment_after_space", "A=value # comment\nB=a#b\n", {{"A", "value"}, {"B", "a#b"}}},
        DotenvCase{"empty_value", "A=\nB=\"\"\n", {{"A", ""}, {"B", ""}}},
        DotenvCase{"crlf_line_ends", "A=1\r\nB=2\r\n", {{"A", "1"}, {"B", "2"}}},
        DotenvCase{"byte_order_mark",
                   "\xEF\xBB\xBF"
                   "A=1",
                   {{"A", "1"}}},
        DotenvCase{"multiline_double_quoted", "A=\"one\ntwo\"\nB=3", {{"A", "one\ntwo"}, {"B", "3"}}},
        DotenvCase{"unclosed_quote_reads_rest_of_line", "A=\"open\nB=2", {{"A", "\"open"}, {"B", "2"}}},
        DotenvCase{"not_an_assignment_skipped", "just words\n=nameless\nA=1", {{"A", "1"}}},
        DotenvCase{"value_with_equals", "A=x=y", {{"A", "x=y"}}},
        DotenvCase{"utf8_value", "A=\xE5\x9F\xBA\xE8\xB4\xA8", {{"A", "\xE5\x9F\xBA\xE8\xB4\xA8"}}},
        DotenvCase{"later_duplicate_kept_in_order", "A=1\nA=2", {{"A", "1"}, {"A", "2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DotenvFileTest, MissingFileIsNotAnError) {
    EXPECT_FALSE(read_dotenv_file("/nonexistent-gemsight-dir/.env").has_value());
}

TEST(DotenvFileTest, ReadsAFile) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("gemsight-dotenv-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / ".env") << "GEMSIGHT_API_PORT=8080\n";
    const auto entries = read_dotenv_file(dir / ".env");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, (EnvEntries{{"GEMSIGHT_API_PORT", "8080"}}));
}

} // namespace
} // namespace gemsight::config
