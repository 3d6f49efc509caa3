// The shipped Norvane data set loads and is self-consistent: stats, weapons, types, colours, icons.
#include "game_data/static_game_data.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

namespace gemsight::game_data {
namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(GEMSIGHT_SOURCE_DIR) / "resources";
const fs::path kItemIcons = kResources / "assets/beyond/dynamicassets/gameplay/ui/sprites/itemicon";
const fs::path kGroupIcons = kResources / "assets/beyond/dynamicassets/gameplay/ui/sprites/wiki/groupicon";

// Code points of a UTF-8 text.
std::vector<char32_t> code_points(const std::string& text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

bool is_cjk(char32_t point) {
    return point >= 0x4E00 && point <= 0x9FFF;
}

void expect_icon(const fs::path& file) {
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const cv::Mat icon = cv::imread(file.string(), cv::IMREAD_COLOR);
    EXPECT_FALSE(icon.empty()) << file;
}

class NorvaneDataSetTest : public ::testing::Test {
protected:
    StaticGameData data_{kResources / "data" / "v2"};
};

TEST_F(NorvaneDataSetTest, StatsAreShortDistinctNamesOfEachType) {
    std::map<std::string, int> per_type;
    std::set<std::string> names;
    for (const auto& stat : data_.list_stats()) {
        ASSERT_TRUE(parse_stat_type(stat.type)) << stat.stat_id;
        ++per_type[stat.type];
        EXPECT_TRUE(names.insert(stat.name).second) << "duplicate name " << stat.name;
        EXPECT_TRUE(std::regex_match(stat.stat_id, std::regex("[a-z0-9_]+"))) << stat.stat_id;
        int cjk = 0;
        for (const char32_t point : code_points(stat.name)) {
            cjk += is_cjk(point) ? 1 : 0;
            EXPECT_TRUE(is_cjk(point) || point == U'·') << stat.stat_id;
        }
        EXPECT_GE(cjk, 2) << stat.stat_id;
        EXPECT_LE(cjk, 6) << stat.stat_id;
    }
    EXPECT_GE(per_type["ATTRIBUTE"], 5);
    EXPECT_GE(per_type["SECONDARY"], 10);
    EXPECT_GE(per_type["SKILL"], 10);
}

TEST_F(NorvaneDataSetTest, SomeStatNamesArePrefixesOfOthers) {
    // The recognizer must tell "追击" from "追击连锁"; the data set has to exercise that.
    int prefix_pairs = 0;
    for (const auto& shorter : data_.list_stats()) {
        for (const auto& longer : data_.list_stats()) {
            if (shorter.stat_id != longer.stat_id && longer.name.starts_with(shorter.name)) {
                ++prefix_pairs;
            }
        }
    }
    EXPECT_GE(prefix_pairs, 3);
}

TEST_F(NorvaneDataSetTest, EveryWeaponIsConsistentWithStatsTypesAndIcons) {
    const auto weapons = data_.list_weapons();
    EXPECT_GE(weapons.size(), 50U);
    int without_secondary = 0;
    std::map<StatTuple, int> triples;
    std::set<int> rarities;
    for (const auto& weapon : weapons) {
        SCOPED_TRACE(weapon.weapon_id);
        EXPECT_EQ(data_.get_weapon(weapon.weapon_id), weapon);
        EXPECT_TRUE(data_.get_weapon_type(weapon.weapon_type));
        EXPECT_GE(weapon.rarity, 3);
        EXPECT_LE(weapon.rarity, 6);
        rarities.insert(weapon.rarity);

        const std::pair<const OptionalStatId*, StatType> slots[] = {
            {&weapon.stat1_id, StatType::ATTRIBUTE},
            {&weapon.stat2_id, StatType::SECONDARY},
            {&weapon.stat3_id, StatType::SKILL},
        };
        for (const auto& [stat_id, type] : slots) {
            if (!*stat_id) {
                continue;
            }
            const auto stat = data_.get_stat(**stat_id);
            ASSERT_TRUE(stat) << **stat_id;
            EXPECT_EQ(stat->type, to_string(type)) << **stat_id;
        }
        EXPECT_TRUE(weapon.stat1_id && weapon.stat3_id);
        without_secondary += weapon.stat2_id ? 0 : 1;
        ++triples[weapon.stats()];

        ASSERT_FALSE(weapon.icon_id.empty());
        expect_icon(kItemIcons / (weapon.icon_id + ".png"));
        const auto& same_stats =
            data_.find_weapons_by_stats(weapon.stat1_id, weapon.stat2_id, weapon.stat3_id);
        EXPECT_NE(std::find(same_stats.begin(), same_stats.end(), weapon.weapon_id), same_stats.end());
    }
    EXPECT_GE(without_secondary, 1);
    EXPECT_TRUE(std::any_of(triples.begin(), triples.end(), [](const auto& t) { return t.second == 2; }));
    EXPECT_EQ(rarities, (std::set<int>{3, 4, 5, 6}));
}

TEST_F(NorvaneDataSetTest, AllFiveWeaponTypesWithWeaponsAndIcons) {
    const auto types = data_.list_weapon_types();
    ASSERT_EQ(types.size(), 5U);
    std::set<std::string> wiki_ids;
    for (const auto& [member, text] : kWeaponTypeIdTexts) {
        const auto type = data_.get_weapon_type(member);
        ASSERT_TRUE(type) << text;
        EXPECT_EQ(type->weapon_type_id, text);
        EXPECT_FALSE(data_.get_weapons_by_type(member).empty()) << text;
        EXPECT_TRUE(wiki_ids.insert(type->wiki_group_id).second) << text;
        EXPECT_FALSE(type->name.empty());
        expect_icon(kGroupIcons / (type->icon_id + ".png"));
    }
}

TEST_F(NorvaneDataSetTest, RarityColorsOneToSixAreHexCodes) {
    std::set<std::string> colors;
    for (int rarity = 1; rarity <= 6; ++rarity) {
        const auto color = data_.get_rarity_color(rarity);
        EXPECT_TRUE(std::regex_match(color, std::regex("#[0-9A-F]{6}"))) << color;
        colors.insert(color);
    }
    EXPECT_EQ(colors.size(), 6U);
}

} // namespace
} // namespace gemsight::game_data
