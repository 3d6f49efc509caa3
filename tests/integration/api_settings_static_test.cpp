// The settings and static data endpoints on the real server: shapes, validation and error answers.
#include "api_test_fixture.hpp"

#include "settings/user_setting.hpp"

#include <fstream>
#include <sstream>

namespace gemsight::integration {
namespace {

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using SettingsApi = ApiTest;

TEST_F(SettingsApi, GetAnswersEveryFieldOfTheSettingsInForce) {
    const auto reply = client_.get("/api/config");
    ASSERT_EQ(reply.status, 200);
    const auto body = reply.json();
    EXPECT_EQ(body, nlohmann::json::parse(settings::UserSetting{}.to_json().dump()));
    EXPECT_EQ(reply.body.rfind("{\"version\":3,", 0), 0U) << reply.body;
}

TEST_F(SettingsApi, PostReplacesEveryFieldWritesTheFileAndAnswersTheNewSettings) {
    const auto reply = client_.post(
        "/api/config",
        R"({"trash_weapon_ids": ["wpn_sword_01"], "auto_page_flip": false, "treasure_action": "keep"})");
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto body = reply.json();
    EXPECT_EQ(body["trash_weapon_ids"], nlohmann::json::array({"wpn_sword_01"}));
    EXPECT_EQ(body["auto_page_flip"], false);
    EXPECT_EQ(body["treasure_action"], "keep");
    EXPECT_EQ(body["version"], 3);
    EXPECT_EQ(client_.get("/api/config").json(), body);
    EXPECT_EQ(nlohmann::json::parse(file_text(world_.settings_dir.path())), body);

    // Fields left out take their defaults: a full replacement, not a merge.
    const auto reset = client_.post("/api/config", "{}");
    ASSERT_EQ(reset.status, 200);
    EXPECT_EQ(reset.json()["auto_page_flip"], true);
    EXPECT_EQ(reset.json()["trash_weapon_ids"], nlohmann::json::array());
}

TEST_F(SettingsApi, VersionMismatchAnswers400AndChangesNothing) {
    ASSERT_EQ(client_.post("/api/config", R"({"auto_page_flip": false})").status, 200);
    const std::string before = file_text(world_.settings_dir.path());
    const auto reply = client_.post("/api/config", R"({"version": 2, "auto_page_flip": true})");
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json(), (nlohmann::json{{"detail", "Config version mismatch: expected 3, got 2"}}));
    EXPECT_EQ(file_text(world_.settings_dir.path()), before);
    EXPECT_EQ(client_.get("/api/config").json()["auto_page_flip"], false);
}

TEST_F(SettingsApi, InvalidBodyAnswers422ListingEveryProblemInsideTheBody) {
    ASSERT_EQ(client_.post("/api/config", "{}").status, 200);
    const std::string before = file_text(world_.settings_dir.path());
    const auto reply = client_.post(
        "/api/config",
        R"({"treasure_action": "burn", "high_level_treasure_skill_threshold": 9, "trash_weapon_ids": [1],
            "treasure_essence_stats": [{"attribute": null, "secondary": 3}]})");
    ASSERT_EQ(reply.status, 422) << reply.body;
    const auto problems = reply.json().at("detail");
    ASSERT_TRUE(problems.is_array());
    std::vector<nlohmann::json> locations;
    for (const auto& problem : problems) {
        EXPECT_EQ(problem.at("loc").at(0), "body");
        EXPECT_TRUE(problem.contains("msg"));
        EXPECT_TRUE(problem.contains("type"));
        locations.push_back(problem.at("loc"));
    }
    for (const auto& expected : {nlohmann::json{"body", "treasure_action"},
                                 nlohmann::json{"body", "high_level_treasure_skill_threshold"},
                                 nlohmann::json{"body", "trash_weapon_ids", 0},
                                 nlohmann::json{"body", "treasure_essence_stats", 0, "secondary"},
                                 nlohmann::json{"body", "treasure_essence_stats", 0, "skill"}}) {
        EXPECT_NE(std::find(locations.begin(), locations.end(), expected), locations.end()) << expected;
    }
    EXPECT_EQ(file_text(world_.settings_dir.path()), before);
}

// The body is validated before the version is compared: an invalid field beside a wrong version
// answers 422 (the model is read before the endpoint runs), a valid body of another version 400.
TEST_F(SettingsApi, ValidationComesBeforeTheVersionCheck) {
    ASSERT_EQ(client_.post("/api/config", "{}").status, 200);
    const std::string before = file_text(world_.settings_dir.path());
    const auto invalid = client_.post("/api/config", R"({"version": 2, "treasure_action": "burn"})");
    ASSERT_EQ(invalid.status, 422) << invalid.body;
    EXPECT_EQ(invalid.json().at("detail").at(0).at("loc"), (nlohmann::json{"body", "treasure_action"}));
    const auto bad_version = client_.post("/api/config", R"({"version": "two"})");
    EXPECT_EQ(bad_version.status, 422) << bad_version.body;
    const auto mismatch = client_.post("/api/config", R"({"version": 2, "treasure_action": "keep"})");
    EXPECT_EQ(mismatch.status, 400) << mismatch.body;
    EXPECT_EQ(file_text(world_.settings_dir.path()), before);
}

TEST_F(SettingsApi, MalformedOrNonObjectBodiesAnswer422) {
    for (const char* body : {"{not json", "", "[1, 2]", "\"text\""}) {
        const auto reply = client_.post("/api/config", body);
        EXPECT_EQ(reply.status, 422) << body;
        EXPECT_EQ(reply.json().at("detail").at(0).at("loc").at(0), "body") << body;
    }
}

using StaticDataApi = ApiTest;

TEST_F(StaticDataApi, WeaponByIdAndItsAbsence) {
    const auto reply = client_.get("/api/static/weapons/wpn_sword_01");
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(
        reply.body,
        R"({"id":"wpn_sword_01","name":"晨曦短刃",)"
        R"("iconUrl":"/api/assets/beyond/dynamicassets/gameplay/ui/sprites/itemicon/icon_wpn_sword_01.png",)"
        R"("rarity":3,"attributeStatId":"attr_vigor","secondaryStatId":null,"skillStatId":"skill_pursuit"})");
    const auto missing = client_.get("/api/static/weapons/no_such_weapon");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.json(), (nlohmann::json{{"detail", "Weapon not found"}}));
}

TEST_F(StaticDataApi, WeaponListFiltersByWikiGroupOnly) {
    const auto all = client_.get("/api/static/weapons").json().at("weapons");
    const auto empty_filter = client_.get("/api/static/weapons?weapon_type_id=").json().at("weapons");
    EXPECT_EQ(all, empty_filter);
    EXPECT_EQ(all.at(0).at("id"), "wpn_sword_01"); // file order
    const auto swords = client_.get("/api/static/weapons?weapon_type_id=grp_sword").json().at("weapons");
    ASSERT_FALSE(swords.empty());
    EXPECT_LT(swords.size(), all.size());
    for (const auto& weapon : swords) {
        EXPECT_EQ(weapon.at("id").get<std::string>().rfind("wpn_sword_", 0), 0U);
    }
    // A type code is not a wiki group ID.
    EXPECT_EQ(client_.get("/api/static/weapons?weapon_type_id=SWORD").json(),
              (nlohmann::json{{"weapons", nlohmann::json::array()}}));
}

TEST_F(StaticDataApi, WeaponTypesInSortOrderWithMembersByRarityThenId) {
    const auto types = client_.get("/api/static/weapon_types").json().at("weaponTypes");
    ASSERT_EQ(types.size(), 5U);
    EXPECT_EQ(types.at(0).at("id"), "grp_sword");
    EXPECT_EQ(types.at(0).at("iconUrl"),
              "/api/assets/beyond/dynamicassets/gameplay/ui/sprites/wiki/groupicon/icon_group_sword.png");
    int previous_order = 0;
    for (const auto& type : types) {
        EXPECT_GE(type.at("sortOrder").get<int>(), previous_order);
        previous_order = type.at("sortOrder").get<int>();
        std::pair<int, std::string> previous{0, ""};
        for (const auto& id : type.at("weaponIds")) {
            const auto weapon = client_.get("/api/static/weapons/" + id.get<std::string>()).json();
            const std::pair<int, std::string> key{weapon.at("rarity").get<int>(), id.get<std::string>()};
            EXPECT_LT(previous, key) << id;
            previous = key;
        }
    }
}

TEST_F(StaticDataApi, RarityColorsHaveTheSixKeysInOrder) {
    const auto reply = client_.get("/api/static/rarity_colors");
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, R"({"colors":{"1":"#A3A9B0","2":"#6FBF73","3":"#4C9BE8","4":"#A678E2",)"
                          R"("5":"#F2B23E","6":"#EE6A4C"}})");
}

TEST_F(StaticDataApi, EssencesAndTheirAbsence) {
    const auto items = client_.get("/api/static/essences").json().at("items");
    ASSERT_FALSE(items.empty());
    for (const auto& item : items) {
        EXPECT_EQ(item.at("tagName"), item.at("name"));
        EXPECT_TRUE(item.at("type") == "ATTRIBUTE" || item.at("type") == "SECONDARY" ||
                    item.at("type") == "SKILL");
    }
    EXPECT_EQ(client_.get("/api/static/essences/attr_vigor").body,
              R"({"id":"attr_vigor","name":"体魄提升","tagName":"体魄提升","type":"ATTRIBUTE"})");
    const auto missing = client_.get("/api/static/essences/nope");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.json(), (nlohmann::json{{"detail", "Stat not found"}}));
}

} // namespace
} // namespace gemsight::integration
