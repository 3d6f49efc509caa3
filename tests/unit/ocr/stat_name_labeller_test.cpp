// Naming stat-name crops from what a reader says: the closest name with a margin, and the vote.
#include "recognition/ocr/stat_name_labeller.hpp"

#include "recognition/ocr/text_distance.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::recognition::ocr {
namespace {

// The data set's 25 names.
const std::vector<std::string> NAMES = {
    "体魄提升", "灵巧提升", "睿智提升",   "心神提升",     "全能力提升",   "攻击提升",     "攻击提升·强",
    "生命提升", "生命回复", "暴击率提升", "暴击伤害提升", "灼热伤害提升", "霜寒伤害提升", "能量效率",
    "护盾强度", "追击",     "追击连锁",   "破甲",         "破甲·裂",      "鼓舞",         "伏击",
    "绽放",     "回响",     "回响·二重",  "潮涌"};

// Reads a crop as the text scripted for its grey level; counts the reads.
class ScriptedReader final : public TextReader {
public:
    explicit ScriptedReader(std::map<int, std::optional<std::string>> texts) : texts_(std::move(texts)) {}
    std::optional<std::string> read_line(const cv::Mat& crop) override {
        ++reads;
        return texts_.at(crop.at<unsigned char>(0, 0));
    }
    int reads = 0;

private:
    std::map<int, std::optional<std::string>> texts_;
};

cv::Mat crop_of(int grey) {
    return cv::Mat(32, 192, CV_8UC1, cv::Scalar(grey));
}

struct TextCase {
    const char* text;
    std::optional<std::string> expected; // nothing: no name is clearly closest
};

TEST(StatNameLabellerMatch, NamesTheClearlyClosestNameOrNothing) {
    const StatNameLabeller labeller(NAMES, nullptr);
    const std::vector<TextCase> cases = {
        {"灵巧提升", "灵巧提升"},
        {" 灵 巧 提 升 ", "灵巧提升"},   // spaces a reader puts between characters
        {"灵巧提开", "灵巧提升"},        // one character misread
        {"攻击提升.强", "攻击提升·强"},  // a middle dot read as a full stop
        {"攻击提升・强", "攻击提升·强"}, // or as a katakana dot
        {"攻击提升", "攻击提升"},        // the shorter of two names sharing a start
        {"攻击提升·", std::nullopt},     // halfway between 攻击提升 and 攻击提升·强
        {"追击连", std::nullopt},        // halfway between 追击 and 追击连锁
        {"破甲·裂", "破甲·裂"},
        {"回响·二重", "回响·二重"},
        {"回响二重", "回响·二重"},     // the dot lost
        {"破甲' 列'", "破甲·裂"},      // the dot read as a tick, a look-alike and a stray tick
        {"攻击提升强", "攻击提升·强"}, // the dot lost
        {"敏捷提升", std::nullopt},    // a name the data set does not have: as near several
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"提升", std::nullopt}, // the ending many names share
    };
    for (const auto& c : cases) {
        const TextMatch match = labeller.match_text(c.text);
        EXPECT_EQ(match.stat_name, c.expected) << c.text;
        EXPECT_EQ(match.text_read, c.text);
    }
    EXPECT_DOUBLE_EQ(labeller.match_text("灵巧提升").similarity, 1.0);
    EXPECT_DOUBLE_EQ(labeller.match_text("灵巧提开").similarity, 0.75);
}

TEST(StatNameLabellerMatch, EveryNameMatchesItselfWithTheMargin) {
    const StatNameLabeller labeller(NAMES, nullptr);
    for (const auto& name : NAMES) {
        EXPECT_EQ(labeller.match_text(name).stat_name, name);
    }
}

TEST(StatNameLabellerMatch, StatNamesComeFromTheDataSetInItsOrder) {
    // Duplicates in the vocabulary are ignored rather than making every text ambiguous.
    const StatNameLabeller labeller({"追击", "追击", "破甲"}, nullptr);
    EXPECT_EQ(labeller.names(), (std::vector<std::string>{"追击", "破甲"}));
    EXPECT_EQ(labeller.match_text("追击").stat_name, "追击");
}

struct VoteCase {
    const char* what;
    std::vector<std::optional<std::string>> reads; // one per crop
    std::optional<std::string> stat_name;
    std::string text_read;
    int votes;
    double confidence;
};

TEST(StatNameLabellerVote, AGroupTakesANameOnlyWhenItsCropsClearlyAgree) {
    const std::vector<VoteCase> cases = {
        {"all agree", {"灵巧提升", "灵巧提升", "灵巧提升"}, "灵巧提升", "灵巧提升", 3, 1.0},
        {"one crop", {"灵巧提升"}, "灵巧提升", "灵巧提升", 1, 1.0},
        {"misreads of the same name",
         {"灵巧提开", "灵巧提升", "灵巧提升", "灵巧提升"},
         "灵巧提升",
         "灵巧提升",
         4,
         (0.75 + 3.0) / 4},
        {"three against one", {"追击", "追击", "追击", "伏击"}, "追击", "追击", 3, (3.0 - 1.0) / 4},
        {"two against one is no clear majority", {"追击", "追击", "伏击"}, std::nullopt, "追击", 2, 0.0},
        {"unread crops dilute",
         {"追击", std::nullopt, std::nullopt, std::nullopt},
         std::nullopt,
         "追击",
         1,
         0.0},
        {"a name the data set lacks", {"敏捷提升", "敏捷提升", "敏捷提开"}, std::nullopt, "敏捷提升", 2, 0.0},
        {"nothing read", {std::nullopt, std::nullopt}, std::nullopt, "", 0, 0.0},
        {"no crops", {}, std::nullopt, "", 0, 0.0},
    };
    for (const auto& c : cases) {
        std::map<int, std::optional<std::string>> script;
        std::vector<cv::Mat> crops;
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            script[static_cast<int>(i)] = c.reads[i];
            crops.push_back(crop_of(static_cast<int>(i)));
        }
        const StatNameLabeller labeller(NAMES, std::make_shared<ScriptedReader>(script));
        const StatLabel label = labeller.label(crops);
        EXPECT_EQ(label.stat_name, c.stat_name) << c.what;
        EXPECT_EQ(label.text_read, c.text_read) << c.what;
        EXPECT_EQ(label.votes, c.votes) << c.what;
        EXPECT_EQ(label.crops, static_cast<int>(c.reads.size())) << c.what;
        EXPECT_NEAR(label.confidence, c.confidence, 1e-9) << c.what;
    }
}

TEST(StatNameLabellerVote, IdenticalCropsAreReadOnce) {
    auto reader = std::make_shared<ScriptedReader>(
        std::map<int, std::optional<std::string>>{{10, "灵巧提升"}, {20, "灵巧提开"}});
    const StatNameLabeller labeller(NAMES, reader);
    cv::Mat view_source(64, 400, CV_8UC1, cv::Scalar(10));
    // A view into a larger image and a copy of the same pixels are one crop.
    const std::vector<cv::Mat> crops = {crop_of(10), view_source(cv::Rect(5, 5, 192, 32)), crop_of(10),
                                        crop_of(20)};
    const StatLabel label = labeller.label(crops);
    EXPECT_EQ(reader->reads, 2);
    EXPECT_EQ(label.stat_name, "灵巧提升");
    EXPECT_EQ(label.votes, 4);
}

TEST(StatNameLabellerVote, WithoutAReaderNothingIsNamed) {
    const StatNameLabeller labeller(NAMES, nullptr);
    const StatLabel label = labeller.label({crop_of(1), crop_of(2)});
    EXPECT_FALSE(label.stat_name);
    EXPECT_EQ(label.crops, 2);
    EXPECT_EQ(label.votes, 0);
}

TEST(TextDistance, CountsEditsOverCharactersNotBytes) {
    EXPECT_EQ(edit_distance(decode_utf8("灵巧提升"), decode_utf8("灵巧提升")), 0);
    EXPECT_EQ(edit_distance(decode_utf8("灵巧提升"), decode_utf8("灵巧")), 2);
    EXPECT_EQ(edit_distance(decode_utf8("追击"), decode_utf8("伏击")), 1);
    EXPECT_EQ(edit_distance(decode_utf8(""), decode_utf8("破甲·裂")), 4);
    EXPECT_EQ(edit_distance(decode_utf8("kitten"), decode_utf8("sitting")), 3);
    // A lost or extra middle dot is half an edit; a dot read as another character a whole one.
    EXPECT_DOUBLE_EQ(name_edit_distance(decode_utf8("破甲裂"), decode_utf8("破甲·裂")), 0.5);
    EXPECT_DOUBLE_EQ(name_edit_distance(decode_utf8("破甲·裂"), decode_utf8("破甲")), 1.5);
    EXPECT_DOUBLE_EQ(name_edit_distance(decode_utf8("破甲x裂"), decode_utf8("破甲·裂")), 1.0);
    EXPECT_DOUBLE_EQ(name_edit_distance(decode_utf8("kitten"), decode_utf8("sitting")), 3.0);
    // A malformed byte is one replacement character, and decoding and encoding round-trip.
    EXPECT_EQ(decode_utf8("a\xff"
                          "b"),
              (std::u32string{U'a', U'\uFFFD', U'b'}));
    EXPECT_EQ(decode_utf8("\xe7\x81"), (std::u32string{U'\uFFFD', U'\uFFFD'}));
    EXPECT_EQ(encode_utf8(decode_utf8("回响·二重 x")), "回响·二重 x");
    EXPECT_EQ(normalise_for_matching(" 攻击提升．强\t"), decode_utf8("攻击提升·强"));
}

} // namespace
} // namespace gemsight::recognition::ocr
