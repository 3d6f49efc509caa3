// Hints for unmatched stat rows: the model is asked for only when a row needs it, each distinct crop
// is read once, and without a reader there are no hints.
#include "recognition/ocr/ocr_stat_name_hinter.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace gemsight::recognition::ocr {
namespace {

const std::vector<std::string> NAMES = {"灵巧提升", "体魄提升", "追击", "伏击", "追击连锁"};

// Reads a crop as the text scripted for its grey level; counts the reads.
class ScriptedReader final : public TextReader {
public:
    std::optional<std::string> read_line(const cv::Mat& crop) override {
        ++reads;
        const std::map<int, std::optional<std::string>> texts{
            {1, "灵巧提升"}, {2, "潮汐共鸣"}, {3, std::nullopt}, {4, "追击连"}};
        return texts.at(crop.at<unsigned char>(0, 0));
    }
    int reads = 0;
};

cv::Mat crop_of(int grey) {
    return cv::Mat(32, 192, CV_8UC3, cv::Scalar(grey, grey, grey));
}

TEST(OcrStatNameHinter, ReadsEachDistinctCropOnceAndLoadsTheReaderOnlyWhenAsked) {
    auto reader = std::make_shared<ScriptedReader>();
    int sources_asked = 0;
    const OcrStatNameHinter hinter(NAMES, [&] {
        ++sources_asked;
        return reader;
    });
    EXPECT_EQ(sources_asked, 0);

    const auto first = hinter.hint(crop_of(1), 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->row, 2);
    EXPECT_EQ(first->stat_name, "灵巧提升");
    EXPECT_EQ(first->text_read, "灵巧提升");
    // The same pixels again, in another row: from memory.
    const auto again = hinter.hint(crop_of(1), 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->row, 0);
    EXPECT_EQ(again->stat_name, "灵巧提升");
    EXPECT_EQ(reader->reads, 1);

    // A name the data set lacks, and a text halfway between two names: the text without a name.
    const auto unknown = hinter.hint(crop_of(2), 1);
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->stat_name);
    EXPECT_EQ(unknown->text_read, "潮汐共鸣");
    const auto ambiguous = hinter.hint(crop_of(4), 1);
    ASSERT_TRUE(ambiguous);
    EXPECT_FALSE(ambiguous->stat_name);
    // Nothing read: no hint, and not read again either.
    EXPECT_FALSE(hinter.hint(crop_of(3), 1));
    EXPECT_FALSE(hinter.hint(crop_of(3), 1));
    EXPECT_FALSE(hinter.hint(cv::Mat(), 1));
    EXPECT_EQ(reader->reads, 4);
    EXPECT_EQ(hinter.reads(), 4);
    EXPECT_EQ(sources_asked, 1);
}

TEST(OcrStatNameHinter, WithoutAReaderGivesNoHintsAndAsksOnce) {
    int sources_asked = 0;
    const OcrStatNameHinter hinter(NAMES, [&] {
        ++sources_asked;
        return std::shared_ptr<TextReader>();
    });
    EXPECT_FALSE(hinter.hint(crop_of(1), 0));
    EXPECT_FALSE(hinter.hint(crop_of(2), 0));
    EXPECT_EQ(sources_asked, 1);
}

TEST(OcrStatNameHinter, AFullMemoryStartsAgain) {
    auto reader = std::make_shared<ScriptedReader>();
    const OcrStatNameHinter hinter(
        NAMES, [&] { return reader; }, 2);
    (void)hinter.hint(crop_of(1), 0);
    (void)hinter.hint(crop_of(2), 0);
    (void)hinter.hint(crop_of(4), 0); // memory full: forgotten, then this one kept
    (void)hinter.hint(crop_of(1), 0); // read again
    (void)hinter.hint(crop_of(4), 0); // still remembered
    EXPECT_EQ(reader->reads, 4);
}

} // namespace
} // namespace gemsight::recognition::ocr
