// Loading failures, lookups and indexes of StaticGameData over small fixture directories.
#include "game_data/static_game_data.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace gemsight::game_data {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Weapons are deliberately not in ID order, so that file order is distinguishable from sorting.
const std::map<std::string, std::string> kValidFiles = {
    {"Weapon.json", R"({
  "w_zeta": {"weapon_id": "w_zeta", "name": "Z", "weapon_type": "SWORD", "rarity": 5, "icon_id": "i_z",
             "stat1_id": "a1", "stat2_id": "s1", "stat3_id": "k1"},
  "w_alpha": {"weapon_id": "w_alpha", "name": "A", "weapon_type": "LANCE", "rarity": 4, "icon_id": "i_a",
              "stat1_id": "a1", "stat2_id": null, "stat3_id": "k1"},
  "w_mid": {"weapon_id": "w_mid", "name": "M", "weapon_type": "SWORD", "rarity": 6, "icon_id": "",
            "stat1_id": "a1", "stat2_id": "s1", "stat3_id": "k1"},
  "w_odd": {"weapon_id": "w_odd", "name": "O", "weapon_type": "BOW", "rarity": 3, "icon_id": "i_o",
            "stat1_id": "a2", "stat2_id": "s1", "stat3_id": "k1"},
  "w_solo": {"weapon_id": "w_solo", "name": "S", "weapon_type": "WAND", "rarity": 3, "icon_id": "i_s",
             "stat1_id": "a2", "stat2_id": null, "stat3_id": null}
})"},
    {"EssenceStat.json", R"({
  "s1": {"stat_id": "s1", "name": "攻击提升", "type": "SECONDARY"},
  "a1": {"stat_id": "a1", "name": "体魄提升", "type": "ATTRIBUTE"},
  "k1": {"stat_id": "k1", "name": "追击", "type": "SKILL"}
})"},
    {"WeaponType.json", R"({
  "WAND": {"weapon_type_id": "WAND", "wiki_group_id": "g_wand", "name": "法杖", "icon_id": "gi_w", "sort_order": 2},
  "SWORD": {"weapon_type_id": "SWORD", "wiki_group_id": "g_sword", "name": "单手剑", "icon_id": "gi_s", "sort_order": 1},
  "LANCE": {"weapon_type_id": "LANCE", "wiki_group_id": "g_lance", "name": "长枪", "icon_id": "gi_l", "sort_order": 2}
})"},
    {"RarityColor.json", R"({
  "5": {"rarity": 5, "color": "#F2B23E"},
  "4": {"color": "#A678E2", "note": "ignored"}
})"},
};

class DataDirectory {
public:
    explicit DataDirectory(const std::string& name)
        : root_(fs::path(testing::TempDir()) / ("game_data_" + name)) {
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const auto& [file, content] : kValidFiles) {
            write(file, content);
        }
    }
    ~DataDirectory() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    DataDirectory(const DataDirectory&) = delete;
    DataDirectory& operator=(const DataDirectory&) = delete;

    void write(const std::string& file, const std::string& content) const {
        std::ofstream(root_ / file, std::ios::binary) << content;
    }
    [[nodiscard]] const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

// ---- loading failures ----

struct LoadFailureCase {
    std::string name;
    std::string file;
    std::optional<std::string> content; // absent: the file is removed
    std::vector<std::string> message_parts;
};

void PrintTo(const LoadFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class StaticGameDataLoadFailureTest : public ::testing::TestWithParam<LoadFailureCase> {};

TEST_P(StaticGameDataLoadFailureTest, FailsWithOneMessageNamingFileAndEntry) {
    const auto& param = GetParam();
    DataDirectory dir(param.name);
    if (param.content) {
        dir.write(param.file, *param.content);
    } else {
        fs::remove(dir.root() / param.file);
    }

    try {
        StaticGameData data(dir.root());
        FAIL() << "the load should have failed";
    } catch (const StaticGameDataLoadError& e) {
        EXPECT_THAT(e.what(), StartsWith("Failed to load static game data V2: "));
        for (const auto& part : param.message_parts) {
            EXPECT_THAT(e.what(), HasSubstr(part));
        }
        // The underlying failure stays attached.
        bool has_cause = false;
        try {
            std::rethrow_if_nested(e);
        } catch (const std::exception&) {
            has_cause = true;
        }
        EXPECT_TRUE(has_cause);
    }
}

const std::string kWeaponHead = R"({"w1": {"weapon_id": "w1", "name": "N", "weapon_type": "SWORD", )";

INSTANTIATE_TEST_SUITE_P(
    Cases, StaticGameDataLoadFailureTest,
    ::testing::Values(
        LoadFailureCase{"missing_weapon_file", "Weapon.json", std::nullopt, {"Weapon.json"}},
        LoadFailureCase{"missing_color_file", "RarityColor.json", std::nullopt, {"RarityColor.json"}},
        LoadFailureCase{
            "bad_json", "EssenceStat.json", R"({"s1": {"stat_id": "s1",)", {"EssenceStat.json", "JSON"}},
        LoadFailureCase{"not_an_object", "Weapon.json", "[]", {"Weapon.json", "not a JSON object"}},
        LoadFailureCase{"number_beyond_double",
                        "RarityColor.json",
                        R"({"5": {"color": 1e999}})",
                        {"RarityColor.json", "invalid JSON", "number overflow"}},
        LoadFailureCase{"weapon_missing_key",
                        "Weapon.json",
                        kWeaponHead + R"("rarity": 5, "icon_id": "", "stat1_id": null, "stat2_id": null}})",
                        {"Weapon.json", "\"w1\"", "missing key \"stat3_id\""}},
        LoadFailureCase{"weapon_extra_key",
                        "Weapon.json",
                        kWeaponHead + R"("rarity": 5, "icon_id": "", "stat1_id": null, "stat2_id": null,
                                         "stat3_id": null, "level": 1}})",
                        {"Weapon.json", "\"w1\"", "unexpected key \"level\""}},
        LoadFailureCase{"weapon_rarity_text",
                        "Weapon.json",
                        kWeaponHead + R"("rarity": "5", "icon_id": "", "stat1_id": null, "stat2_id": null,
                                         "stat3_id": null}})",
                        {"Weapon.json", "\"rarity\" must be an integer"}},
        LoadFailureCase{"weapon_entry_not_object", "Weapon.json", R"({"w1": 7})", {"Weapon.json", "\"w1\""}},
        LoadFailureCase{"stat_missing_type",
                        "EssenceStat.json",
                        R"({"s1": {"stat_id": "s1", "name": "攻击"}})",
                        {"EssenceStat.json", "\"s1\"", "missing key \"type\""}},
        LoadFailureCase{
            "type_extra_key",
            "WeaponType.json",
            R"({"SWORD": {"weapon_type_id": "SWORD", "wiki_group_id": "g", "name": "n", "icon_id": "i",
                                      "sort_order": 1, "color": "#fff"}})",
            {"WeaponType.json", "\"SWORD\"", "unexpected key \"color\""}},
        LoadFailureCase{
            "type_bad_key",
            "WeaponType.json",
            R"({"BOW": {"weapon_type_id": "BOW", "wiki_group_id": "g", "name": "n", "icon_id": "i",
                                    "sort_order": 1}})",
            {"WeaponType.json", "\"BOW\"", "not a weapon type code"}},
        LoadFailureCase{
            "type_lower_case_key",
            "WeaponType.json",
            R"({"sword": {"weapon_type_id": "sword", "wiki_group_id": "g", "name": "n", "icon_id": "i",
                                      "sort_order": 1}})",
            {"\"sword\"", "not a weapon type code"}},
        LoadFailureCase{"rarity_bad_key",
                        "RarityColor.json",
                        R"({"five": {"color": "#FFFFFF"}})",
                        {"RarityColor.json", "\"five\"", "not an integer rarity"}},
        LoadFailureCase{"rarity_key_trailing_text",
                        "RarityColor.json",
                        R"({"5a": {"color": "#FFFFFF"}})",
                        {"\"5a\"", "not an integer rarity"}},
        LoadFailureCase{"rarity_without_color",
                        "RarityColor.json",
                        R"({"5": {"rarity": 5}})",
                        {"RarityColor.json", "\"5\"", "missing key \"color\""}}),
    [](const auto& info) { return info.param.name; });

// ---- lookups and indexes ----

class StaticGameDataLookupTest : public ::testing::Test {
protected:
    DataDirectory dir_{"lookup"};
    StaticGameData data_{dir_.root()};
};

std::vector<std::string> ids_of(const std::vector<WeaponV2>& weapons) {
    std::vector<std::string> ids;
    for (const auto& weapon : weapons) {
        ids.push_back(weapon.weapon_id);
    }
    return ids;
}

TEST_F(StaticGameDataLookupTest, ListsKeepFileOrder) {
    EXPECT_THAT(ids_of(data_.list_weapons()), ElementsAre("w_zeta", "w_alpha", "w_mid", "w_odd", "w_solo"));
    std::vector<std::string> stat_ids;
    for (const auto& stat : data_.list_stats()) {
        stat_ids.push_back(stat.stat_id);
    }
    EXPECT_THAT(stat_ids, ElementsAre("s1", "a1", "k1"));
}

TEST_F(StaticGameDataLookupTest, RecordsCarryTheFileValues) {
    const auto weapon = data_.get_weapon("w_alpha");
    ASSERT_TRUE(weapon);
    EXPECT_EQ(*weapon, (WeaponV2{"w_alpha", "A", "LANCE", 4, "i_a", "a1", std::nullopt, "k1"}));
    EXPECT_EQ(data_.get_stat("s1"), (EssenceStatV2{"s1", "攻击提升", "SECONDARY"}));
    EXPECT_EQ(data_.get_weapon("missing"), std::nullopt);
    EXPECT_EQ(data_.get_stat("missing"), std::nullopt);
}

TEST_F(StaticGameDataLookupTest, WeaponTypesByCodeOrMemberAndSortedStably) {
    ASSERT_TRUE(data_.get_weapon_type(WeaponTypeId::WAND));
    EXPECT_EQ(data_.get_weapon_type(WeaponTypeId::WAND)->wiki_group_id, "g_wand");
    EXPECT_EQ(data_.get_weapon_type("SWORD"), data_.get_weapon_type(WeaponTypeId::SWORD));
    EXPECT_EQ(data_.get_weapon_type(WeaponTypeId::PISTOL), std::nullopt);
    EXPECT_EQ(data_.get_weapon_type("BOW"), std::nullopt);

    // WAND and LANCE share sort order 2 and stay in file order after SWORD.
    std::vector<std::string> order;
    for (const auto& type : data_.list_weapon_types()) {
        order.push_back(type.weapon_type_id);
    }
    EXPECT_THAT(order, ElementsAre("SWORD", "WAND", "LANCE"));
}

TEST_F(StaticGameDataLookupTest, WeaponsByTypeInFileOrder) {
    EXPECT_THAT(ids_of(data_.get_weapons_by_type(WeaponTypeId::SWORD)), ElementsAre("w_zeta", "w_mid"));
    EXPECT_THAT(ids_of(data_.get_weapons_by_type("SWORD")), ElementsAre("w_zeta", "w_mid"));
    EXPECT_THAT(data_.get_weapons_by_type(WeaponTypeId::PISTOL), IsEmpty());
    // A weapon whose type has no record is still indexed under its code and found by ID.
    EXPECT_THAT(ids_of(data_.get_weapons_by_type("BOW")), ElementsAre("w_odd"));
    EXPECT_TRUE(data_.get_weapon("w_odd"));
}

struct StatQuery {
    OptionalStatId attr;
    OptionalStatId sec;
    OptionalStatId skill;
    std::vector<std::string> expected;
};

TEST_F(StaticGameDataLookupTest, FindByStatsIsExactAndPositional) {
    const std::vector<StatQuery> queries = {
        {"a1", "s1", "k1", {"w_zeta", "w_mid"}}, // shared triple, file order
        {"s1", "a1", "k1", {}},                  // same stats, other positions
        {"a1", std::nullopt, "k1", {"w_alpha"}}, // absent matches only a null stat
        {"a1", std::nullopt, std::nullopt, {}},  // not every weapon with attribute a1
        {"a2", std::nullopt, std::nullopt, {"w_solo"}},
        {"a2", "s1", "k1", {"w_odd"}}, // a weapon of an unlisted type is still found
        {std::nullopt, std::nullopt, std::nullopt, {}},
        {"a1", "s1", "missing", {}},
    };
    for (const auto& q : queries) {
        EXPECT_EQ(data_.find_weapons_by_stats(q.attr, q.sec, q.skill), q.expected)
            << q.attr.value_or("-") << "," << q.sec.value_or("-") << "," << q.skill.value_or("-");
    }
    EXPECT_THAT(data_.find_weapons_by_stats("a2"), ElementsAre("w_solo"));
}

TEST_F(StaticGameDataLookupTest, RarityColorsWithWhiteFallback) {
    EXPECT_EQ(data_.get_rarity_color(5), "#F2B23E");
    EXPECT_EQ(data_.get_rarity_color(4), "#A678E2");
    EXPECT_EQ(data_.get_rarity_color(7), "#FFFFFF");
    EXPECT_EQ(data_.get_rarity_color(0), "#FFFFFF");
}

TEST(StaticGameDataEnumTest, TextsRoundTrip) {
    for (const auto& [member, text] : kWeaponTypeIdTexts) {
        EXPECT_EQ(parse_weapon_type_id(text), member);
        EXPECT_EQ(to_string(member), text);
    }
    for (const auto& [member, text] : kStatTypeTexts) {
        EXPECT_EQ(parse_stat_type(text), member);
    }
    EXPECT_EQ(parse_stat_type("attribute"), std::nullopt);
    EXPECT_EQ(parse_weapon_type_id(""), std::nullopt);
}

} // namespace
} // namespace gemsight::game_data
