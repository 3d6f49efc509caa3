// UserSetting: validation that reports every problem, defaults, enum texts and the exact file text.
#include "settings/user_setting.hpp"

#include "settings/validation_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace gemsight::settings {
namespace {

using nlohmann::json;

const std::string kDefaultFileText = R"({
    "version": 3,
    "trash_weapon_ids": [],
    "treasure_essence_stats": [],
    "treasure_action": "lock",
    "trash_action": "unlock",
    "non_five_star_behavior": "process",
    "high_level_treasure_enabled": false,
    "high_level_treasure_attribute_threshold": 3,
    "high_level_treasure_secondary_threshold": 3,
    "high_level_treasure_skill_threshold": 3,
    "auto_page_flip": true
})";

TEST(UserSettingFormatTest, DefaultRecordWritesTheDefaultFileExactly) {
    EXPECT_EQ(UserSetting{}.to_file_text(), kDefaultFileText);
}

TEST(UserSettingFormatTest, FilledRecordKeepsFieldOrderAndWritesChineseUnescaped) {
    UserSetting setting;
    setting.trash_weapon_ids = {"wpn_sword_01", "旧武器"};
    setting.treasure_essence_stats = {{"attr_vigor", std::nullopt, "skill_echo"}};
    setting.treasure_action = Action::LOCK_IF_NOT_DEPRECATED;
    setting.trash_action = Action::DEPRECATE;
    setting.non_five_star_behavior = NonFiveStarBehavior::SKIP;
    setting.high_level_treasure_enabled = true;
    setting.high_level_treasure_attribute_threshold = 6;
    setting.high_level_treasure_secondary_threshold = 1;
    setting.high_level_treasure_skill_threshold = 2;
    setting.auto_page_flip = false;

    const std::string expected = R"({
    "version": 3,
    "trash_weapon_ids": [
        "wpn_sword_01",
        "旧武器"
    ],
    "treasure_essence_stats": [
        {
            "attribute": "attr_vigor",
            "secondary": null,
            "skill": "skill_echo"
        }
    ],
    "treasure_action": "lock_if_not_deprecated",
    "trash_action": "deprecate",
    "non_five_star_behavior": "skip",
    "high_level_treasure_enabled": true,
    "high_level_treasure_attribute_threshold": 6,
    "high_level_treasure_secondary_threshold": 1,
    "high_level_treasure_skill_threshold": 2,
    "auto_page_flip": false
})";
    EXPECT_EQ(setting.to_file_text(), expected);
    // The text reads back into the same record.
    EXPECT_EQ(UserSetting::from_json(json::parse(expected)), setting);
}

TEST(UserSettingEnumTest, TextsRoundTripAndParseIsExact) {
    for (const auto& [member, text] : kActionTexts) {
        EXPECT_EQ(parse_action(text), member);
        EXPECT_EQ(to_string(member), text);
    }
    for (const auto& [member, text] : kNonFiveStarBehaviorTexts) {
        EXPECT_EQ(parse_non_five_star_behavior(text), member);
    }
    EXPECT_EQ(parse_action("LOCK"), std::nullopt);
    EXPECT_EQ(parse_non_five_star_behavior("Skip"), std::nullopt);
}

TEST(UserSettingValidationTest, MissingKeysTakeDefaultsAndUnknownKeysAreIgnored) {
    const auto setting = UserSetting::from_json(json{{"treasure_action", "keep"}, {"colour", "blue"}});
    UserSetting expected;
    expected.treasure_action = Action::KEEP;
    EXPECT_EQ(setting, expected);
    EXPECT_EQ(UserSetting::from_json(json::object()), UserSetting{});
}

struct AcceptedCase {
    std::string name;
    json data;
};

TEST(UserSettingValidationTest, AcceptsBoundaryValues) {
    const std::vector<AcceptedCase> cases = {
        {"thresholds at their lower bound",
         {{"high_level_treasure_attribute_threshold", 1},
          {"high_level_treasure_secondary_threshold", 1},
          {"high_level_treasure_skill_threshold", 1}}},
        {"thresholds at their upper bound",
         {{"high_level_treasure_attribute_threshold", 6},
          {"high_level_treasure_secondary_threshold", 6},
          {"high_level_treasure_skill_threshold", 3}}},
        {"whole float", {{"high_level_treasure_skill_threshold", 2.0}}},
        {"rule with null secondary",
         {{"treasure_essence_stats",
           json::array({{{"attribute", "a"}, {"secondary", nullptr}, {"skill", "k"}}})}}},
        {"rule of nulls",
         {{"treasure_essence_stats",
           json::array({{{"attribute", nullptr}, {"secondary", nullptr}, {"skill", nullptr}}})}}},
        {"rule with an extra key",
         {{"treasure_essence_stats",
           json::array({{{"attribute", "a"}, {"secondary", "s"}, {"skill", "k"}, {"note", 1}}})}}},
        {"other version", {{"version", 2}}},
    };
    for (const auto& c : cases) {
        EXPECT_NO_THROW((void)UserSetting::from_json(c.data)) << c.name;
    }
}

// One expected problem; the location is a list of field names and indexes.
json problem(std::initializer_list<json> loc, const std::string& msg, const std::string& type) {
    json result = json::object();
    result["loc"] = json::array();
    for (const auto& step : loc) {
        result["loc"].push_back(step);
    }
    result["msg"] = msg;
    result["type"] = type;
    return result;
}

struct RejectedCase {
    std::string name;
    json data;
    std::vector<json> problems; // expected {"loc", "msg", "type"} in order
};

TEST(UserSettingValidationTest, ReportsEveryProblemWithLocationMessageAndType) {
    const std::string action_choices =
        "Input should be 'keep', 'lock', 'deprecate', 'unlock', 'undeprecate', "
        "'unlock_and_undeprecate', 'deprecate_if_not_locked' or "
        "'lock_if_not_deprecated'";
    const std::vector<RejectedCase> cases = {
        {"skill threshold above 3",
         {{"high_level_treasure_skill_threshold", 4}},
         {problem({"high_level_treasure_skill_threshold"}, "Input should be less than or equal to 3",
                  "less_than_equal")}},
        {"attribute threshold below 1",
         {{"high_level_treasure_attribute_threshold", 0}},
         {problem({"high_level_treasure_attribute_threshold"}, "Input should be greater than or equal to 1",
                  "greater_than_equal")}},
        {"rule without secondary",
         {{"treasure_essence_stats", json::array({{{"attribute", "a"}, {"skill", "k"}}})}},
         {problem({"treasure_essence_stats", 0, "secondary"}, "Field required", "missing")}},
        {"upper-case action",
         {{"treasure_action", "LOCK"}},
         {problem({"treasure_action"}, action_choices, "enum")}},
        {"behaviour as number",
         {{"non_five_star_behavior", 1}},
         {problem({"non_five_star_behavior"}, "Input should be 'process' or 'skip'", "enum")}},
        {"boolean as number",
         {{"auto_page_flip", 1}},
         {problem({"auto_page_flip"}, "Input should be a valid boolean", "bool_type")}},
        {"threshold as text",
         {{"high_level_treasure_secondary_threshold", "3"}},
         {problem({"high_level_treasure_secondary_threshold"}, "Input should be a valid integer",
                  "int_type")}},
        {"threshold with a fraction",
         {{"high_level_treasure_secondary_threshold", 2.5}},
         {problem({"high_level_treasure_secondary_threshold"},
                  "Input should be a valid integer, got a number with a fractional part", "int_from_float")}},
        {"weapon list not a list",
         {{"trash_weapon_ids", "wpn_a"}},
         {problem({"trash_weapon_ids"}, "Input should be a valid list", "list_type")}},
        {"not an object",
         json::array(),
         {problem({}, "Input should be a valid dictionary or instance of UserSetting", "model_type")}},
        {"several problems at once",
         {{"trash_weapon_ids", json::array({"ok", 5})},
          {"treasure_essence_stats", json::array({{{"attribute", "a"}, {"secondary", "s"}, {"skill", "k"}},
                                                  "rule",
                                                  {{"attribute", 3}, {"secondary", nullptr}}})},
          {"high_level_treasure_enabled", "yes"}},
         {problem({"trash_weapon_ids", 1}, "Input should be a valid string", "string_type"),
          problem({"treasure_essence_stats", 1},
                  "Input should be a valid dictionary or instance of EssenceStats", "model_type"),
          problem({"treasure_essence_stats", 2, "attribute"}, "Input should be a valid string",
                  "string_type"),
          problem({"treasure_essence_stats", 2, "skill"}, "Field required", "missing"),
          problem({"high_level_treasure_enabled"}, "Input should be a valid boolean", "bool_type")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)UserSetting::from_json(c.data);
            ADD_FAILURE() << "accepted";
        } catch (const SettingsValidationError& e) {
            json expected = json::array();
            for (const auto& item : c.problems) {
                expected.push_back(item);
            }
            EXPECT_EQ(e.to_json(), expected);
            EXPECT_THAT(e.what(), ::testing::HasSubstr("for UserSetting"));
        }
    }
}

TEST(UserSettingValidationTest, MessageNamesEachLocation) {
    try {
        (void)UserSetting::from_json(json{{"treasure_essence_stats", json::array({{{"attribute", "a"}}})}});
        FAIL();
    } catch (const SettingsValidationError& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("2 validation errors for UserSetting"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("treasure_essence_stats.0.secondary: Field required"));
    }
}

TEST(UserSettingUpdateTest, UpdateFromDictReplacesEverythingOrNothing) {
    UserSetting setting;
    setting.trash_weapon_ids = {"w1"};
    setting.auto_page_flip = false;
    const UserSetting* identity = &setting;

    EXPECT_THROW(setting.update_from_dict(json{{"trash_action", "keep"}, {"auto_page_flip", "no"}}),
                 SettingsValidationError);
    EXPECT_EQ(setting.trash_weapon_ids, std::vector<std::string>{"w1"});
    EXPECT_EQ(setting.trash_action, Action::UNLOCK);

    setting.update_from_dict(json{{"trash_action", "keep"}});
    UserSetting expected;
    expected.trash_action = Action::KEEP;
    EXPECT_EQ(setting, expected);
    EXPECT_EQ(&setting, identity);
}

} // namespace
// fast_scan is an addition: off by default and absent from a default file, so files written before
// it existed and files written with it off are the same bytes; on, it is written last and read back.
TEST(UserSettingFastScanTest, OffByDefaultAndWrittenOnlyWhenOn) {
    EXPECT_FALSE(UserSetting{}.fast_scan);
    EXPECT_FALSE(UserSetting::from_json(json::parse(kDefaultFileText)).fast_scan);
    EXPECT_FALSE(UserSetting{}.to_json().contains("fast_scan"));

    UserSetting on;
    on.fast_scan = true;
    const std::string text = on.to_file_text();
    std::string expected = kDefaultFileText;
    expected.replace(expected.rfind("\n}"), 2, ",\n    \"fast_scan\": true\n}");
    EXPECT_EQ(text, expected);
    EXPECT_EQ(UserSetting::from_json(json::parse(text)), on);
    EXPECT_EQ(UserSetting::from_json(json{{"fast_scan", false}}), UserSetting{});
    EXPECT_THAT(on.describe(), ::testing::EndsWith("auto_page_flip=true fast_scan=true"));
}

TEST(UserSettingFastScanTest, RejectsAnythingButABoolean) {
    for (const json& value : {json(1), json("true"), json(nullptr), json::array()}) {
        SCOPED_TRACE(value.dump());
        try {
            (void)UserSetting::from_json(json{{"fast_scan", value}});
            ADD_FAILURE() << "accepted";
        } catch (const SettingsValidationError& e) {
            EXPECT_EQ(e.to_json(),
                      json::array({problem({"fast_scan"}, "Input should be a valid boolean", "bool_type")}));
        }
    }
}

// template_profile is an addition like fast_scan: absent (or null) means the shipped templates and is
// not written, so a default file stays the same bytes; a name is written last and read back.
TEST(UserSettingTemplateProfileTest, AbsentByDefaultAndWrittenOnlyWhenSet) {
    EXPECT_FALSE(UserSetting::from_json(json::parse(kDefaultFileText)).template_profile);
    EXPECT_EQ(UserSetting{}.to_file_text(), kDefaultFileText);
    EXPECT_EQ(UserSetting::from_json(json{{"template_profile", nullptr}}), UserSetting{});

    UserSetting chosen;
    chosen.template_profile = "我的配置";
    const std::string text = chosen.to_file_text();
    std::string expected = kDefaultFileText;
    expected.replace(expected.rfind("\n}"), 2, ",\n    \"template_profile\": \"我的配置\"\n}");
    EXPECT_EQ(text, expected);
    EXPECT_EQ(UserSetting::from_json(json::parse(text)), chosen);

    try {
        (void)UserSetting::from_json(json{{"template_profile", 3}});
        ADD_FAILURE() << "accepted";
    } catch (const SettingsValidationError& e) {
        EXPECT_EQ(e.to_json(), json::array({problem({"template_profile"}, "Input should be a valid string",
                                                    "string_type")}));
    }
}

} // namespace gemsight::settings
