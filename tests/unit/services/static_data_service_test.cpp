// The catalogue shapes over a small data set written for the cases: icon URLs, absent stats,
// member order, filters and the six rarity colours.
#include "services/static_data_service.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace gemsight::services {
namespace {

namespace fs = std::filesystem;

class StaticDataServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_);
        write("Weapon.json", R"({
            "w_b": {"weapon_id": "w_b", "name": "B", "weapon_type": "SWORD", "rarity": 5, "icon_id": "",
                    "stat1_id": "attr_a", "stat2_id": null, "stat3_id": null},
            "w_a": {"weapon_id": "w_a", "name": "A", "weapon_type": "SWORD", "rarity": 4, "icon_id": "i_a",
                    "stat1_id": "attr_a", "stat2_id": "sec_a", "stat3_id": "skill_a"},
            "w_c": {"weapon_id": "w_c", "name": "C", "weapon_type": "SWORD", "rarity": 4, "icon_id": "i_c",
                    "stat1_id": null, "stat2_id": null, "stat3_id": null},
            "w_l": {"weapon_id": "w_l", "name": "L", "weapon_type": "LANCE", "rarity": 3, "icon_id": "i_l",
                    "stat1_id": null, "stat2_id": null, "stat3_id": null}})");
        write("EssenceStat.json", R"({
            "attr_a": {"stat_id": "attr_a", "name": "力量", "type": "ATTRIBUTE"},
            "sec_a": {"stat_id": "sec_a", "name": "攻击", "type": "SECONDARY"},
            "skill_a": {"stat_id": "skill_a", "name": "追击", "type": "SKILL"}})");
        write("WeaponType.json", R"({
            "LANCE": {"weapon_type_id": "LANCE", "wiki_group_id": "grp_lance", "name": "长枪", "icon_id": "", "sort_order": 2},
            "SWORD": {"weapon_type_id": "SWORD", "wiki_group_id": "grp_sword", "name": "剑", "icon_id": "g_s", "sort_order": 1}})");
        write("RarityColor.json", R"({"5": {"rarity": 5, "color": "#F2B23E"}})");
        service_ = std::make_unique<StaticDataService>(std::make_shared<game_data::StaticGameData>(dir_));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    fs::path dir_ = fs::temp_directory_path() / ("gemsight-static-data-" + std::to_string(::getpid()));
    std::unique_ptr<StaticDataService> service_;
};

TEST_F(StaticDataServiceTest, WeaponWithOnlyAFirstStatAndNoIconGivesNullsAndEmptyUrl) {
    const auto weapon = service_->get_weapon("w_b");
    ASSERT_TRUE(weapon.has_value());
    EXPECT_EQ(to_json(*weapon).dump(),
              R"({"id":"w_b","name":"B","iconUrl":"","rarity":5,)"
              R"("attributeStatId":"attr_a","secondaryStatId":null,"skillStatId":null})");
    EXPECT_EQ(service_->get_weapon("w_a")->icon_url,
              "/api/assets/beyond/dynamicassets/gameplay/ui/sprites/itemicon/i_a.png");
    EXPECT_FALSE(service_->get_weapon("nope").has_value());
}

TEST_F(StaticDataServiceTest, TypesInSortOrderWithMembersByRarityThenId) {
    const auto types = service_->list_weapon_types().weapon_types;
    ASSERT_EQ(types.size(), 2U);
    EXPECT_EQ(types[0].id, "grp_sword");
    EXPECT_EQ(types[0].weapon_ids, (std::vector<std::string>{"w_a", "w_c", "w_b"}));
    EXPECT_EQ(types[0].icon_url,
              "/api/assets/beyond/dynamicassets/gameplay/ui/sprites/wiki/groupicon/g_s.png");
    EXPECT_EQ(types[1].icon_url, "");
    EXPECT_EQ(to_json(service_->list_weapon_types()).begin().key(), "weaponTypes");
}

TEST_F(StaticDataServiceTest, WeaponFilterTakesWikiGroupIdsOnly) {
    struct Case {
        std::optional<std::string> filter;
        std::vector<std::string> ids;
    };
    for (const auto& [filter, ids] : std::vector<Case>{{std::nullopt, {"w_b", "w_a", "w_c", "w_l"}},
                                                       {"", {"w_b", "w_a", "w_c", "w_l"}},
                                                       {"grp_lance", {"w_l"}},
                                                       {"LANCE", {}},
                                                       {"grp_none", {}}}) {
        std::vector<std::string> got;
        for (const auto& weapon : service_->list_weapons(filter).weapons) {
            got.push_back(weapon.id);
        }
        EXPECT_EQ(got, ids) << filter.value_or("<none>");
    }
}

TEST_F(StaticDataServiceTest, SixRarityColoursWithDefaultsForMissingOnes) {
    EXPECT_EQ(
        to_json(service_->get_rarity_colors()).dump(),
        R"({"colors":{"1":"#FFFFFF","2":"#FFFFFF","3":"#FFFFFF","4":"#FFFFFF","5":"#F2B23E","6":"#FFFFFF"}})");
}

TEST_F(StaticDataServiceTest, EssencesCarryTheirNameTwiceAndTheirType) {
    const auto items = service_->list_essences().items;
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(to_json(items[1]).dump(),
              R"({"id":"sec_a","name":"攻击","tagName":"攻击","type":"SECONDARY"})");
    EXPECT_FALSE(service_->get_essence("nope").has_value());
}

} // namespace
} // namespace gemsight::services
